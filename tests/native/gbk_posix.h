// GBK conversions for the native tests and tools, through glibc's converter.
#pragma once

#include <iconv.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/quiet_platform.h"

namespace testing_support {

using Text = std::string;

// A converter opened once per thread and direction: opening one costs more than converting a
// page's cell, and the benchmarks would measure glibc instead of the program.
inline iconv_t converter(const char* to, const char* from) {
  struct Open {
    std::string to, from;
    iconv_t cd;
  };
  struct Cache {
    std::vector<Open> open;
    ~Cache() {
      for (Open& o : open) iconv_close(o.cd);
    }
  };
  thread_local Cache cache;
  for (Open& o : cache.open)
    if (o.to == to && o.from == from) {
      iconv(o.cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
      return o.cd;
    }
  cache.open.push_back({to, from, iconv_open(to, from)});
  return cache.open.back().cd;
}

// GBK through glibc's converter, one character at a time, as Windows' code page 936 does it.
inline Text gbkOf(std::u16string_view name, bool& lossless) {
  lossless = true;
  Text out;
  iconv_t cd = converter("GBK", "UTF-16LE");
  {
    // All at once when every character has its bytes, which is what a character at a time gives.
    std::string in;
    in.reserve(name.size() * 2);
    for (char16_t u : name) {
      in += static_cast<char>(u & 0xFF);
      in += static_cast<char>(u >> 8);
    }
    out.resize(name.size() * 4 + 4);
    char* inp = in.data();
    std::size_t inLeft = in.size();
    char* outp = out.data();
    std::size_t outLeft = out.size();
    if (iconv(cd, &inp, &inLeft, &outp, &outLeft) != static_cast<std::size_t>(-1) && inLeft == 0) {
      out.resize(out.size() - outLeft);
      return out;
    }
    out.clear();
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  for (std::size_t i = 0; i < name.size(); ++i) {
    std::size_t units = (name[i] >= 0xD800 && name[i] <= 0xDBFF && i + 1 < name.size()) ? 2 : 1;
    std::string in;
    for (std::size_t u = 0; u < units; ++u) {
      in += static_cast<char>(name[i + u] & 0xFF);
      in += static_cast<char>(name[i + u] >> 8);
    }
    char buffer[8];
    char* inp = in.data();
    std::size_t inLeft = in.size();
    char* outp = buffer;
    std::size_t outLeft = sizeof buffer;
    if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == static_cast<std::size_t>(-1)) {
      lossless = false;
      out += '?';
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    } else {
      out.append(buffer, static_cast<std::size_t>(outp - buffer));
    }
    i += units - 1;
  }
  return out;
}

inline std::string convert(std::string_view text, const char* from, const char* to) {
  iconv_t cd = converter(to, from);
  std::string out(text.size() * 4 + 4, '\0');
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  char* o = out.data();
  std::size_t outLeft = out.size();
  iconv(cd, &in, &inLeft, &o, &outLeft);
  out.resize(out.size() - outLeft);
  return out;
}

// GBK bytes as UTF-16 the way code page 936 reads them: a byte pair GBK has no character for
// comes out as U+FFFD.
inline std::u16string utf16OfGbk(std::string_view bytes) {
  // Never more units than bytes; the converter writes them in place, on this little-endian machine.
  std::u16string out(bytes.size() + 1, u'\0');
  std::size_t units = 0;
  iconv_t cd = converter("UTF-16LE", "GBK");
  for (std::size_t i = 0; i < bytes.size();) {
    char* in = const_cast<char*>(bytes.data()) + i;
    std::size_t inLeft = bytes.size() - i;
    char* o = reinterpret_cast<char*>(out.data() + units);
    std::size_t outLeft = (out.size() - units) * 2;
    bool stopped = iconv(cd, &in, &inLeft, &o, &outLeft) == static_cast<std::size_t>(-1);
    units = out.size() - outLeft / 2;
    i = bytes.size() - inLeft;
    if (!stopped) break;
    // A byte that begins no character of GBK: one U+FFFD for it, or for it and a byte in the
    // trail range after it; an ASCII byte after it stays a character of its own.
    unsigned char b = static_cast<unsigned char>(bytes[i]);
    unsigned char trail = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
    out[units++] = u'\uFFFD';
    i += b >= 0x81 && b <= 0xFE && trail >= 0x40 && trail != 0x7F && trail != 0xFF ? 2 : 1;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  out.resize(units);
  return out;
}

// The quiet platform with GBK conversions as code page 936 makes them.
struct GbkPlatform : QuietPlatform {
  Text toGbk(std::u16string_view name, bool& lossless) override { return gbkOf(name, lossless); }
  std::u16string fromGbk(std::string_view bytes) override { return utf16OfGbk(bytes); }
  std::u16string fromGb18030(std::string_view bytes) override {
    std::string le = convert(bytes, "GB18030", "UTF-16LE");
    std::u16string out;
    for (std::size_t i = 0; i + 1 < le.size(); i += 2)
      out += static_cast<char16_t>(static_cast<unsigned char>(le[i]) | static_cast<unsigned char>(le[i + 1]) << 8);
    return out;
  }
};

}  // namespace testing_support
