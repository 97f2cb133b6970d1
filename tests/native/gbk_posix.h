// GBK conversions for the native tests and tools, through glibc's converter.
#pragma once

#include <iconv.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/quiet_platform.h"

namespace testing_support {

using pricelist::Text;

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

// Code page 936 as glibc's converter has it, asked once a character and kept in tables: the
// benchmarks then measure the program, not the opening and running of the converter.
struct GbkTables {
  std::vector<char16_t> single = std::vector<char16_t>(256);          // 0: no character
  std::vector<char16_t> pair = std::vector<char16_t>(256 * 256);      // lead * 256 + trail
  std::vector<unsigned short> bytes = std::vector<unsigned short>(65536);  // 0: none; else 1 or 2 bytes
  GbkTables() {
    iconv_t toUtf16 = iconv_open("UTF-16LE", "GBK"), toGbk = iconv_open("GBK", "UTF-16LE");
    auto decode = [&](const char* in, std::size_t size) -> char16_t {
      char out[8];
      char* i = const_cast<char*>(in);
      char* o = out;
      std::size_t inLeft = size, outLeft = sizeof out;
      iconv(toUtf16, nullptr, nullptr, nullptr, nullptr);
      if (iconv(toUtf16, &i, &inLeft, &o, &outLeft) == static_cast<std::size_t>(-1) || inLeft || o - out != 2) return 0;
      return static_cast<char16_t>(static_cast<unsigned char>(out[0]) | static_cast<unsigned char>(out[1]) << 8);
    };
    for (int b = 0; b < 256; ++b) {
      char one = static_cast<char>(b);
      single[b] = b == 0 ? 0 : decode(&one, 1);
      for (int t = 0; t < 256 && b >= 0x80; ++t) {
        char two[2] = {static_cast<char>(b), static_cast<char>(t)};
        pair[b * 256 + t] = decode(two, 2);
      }
    }
    for (unsigned u = 1; u < 65536; ++u) {
      if (u >= 0xD800 && u <= 0xDFFF) continue;
      char in[2] = {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
      char out[8];
      char* i = in;
      char* o = out;
      std::size_t inLeft = 2, outLeft = sizeof out;
      iconv(toGbk, nullptr, nullptr, nullptr, nullptr);
      if (iconv(toGbk, &i, &inLeft, &o, &outLeft) == static_cast<std::size_t>(-1) || o - out < 1 || o - out > 2) continue;
      bytes[u] = o - out == 1 ? static_cast<unsigned char>(out[0])
                              : static_cast<unsigned short>(static_cast<unsigned char>(out[0]) << 8 | static_cast<unsigned char>(out[1]));
    }
    iconv_close(toUtf16);
    iconv_close(toGbk);
  }
};

inline const GbkTables& gbkTables() {
  static const GbkTables tables;
  return tables;
}

// GBK one character at a time, as Windows' code page 936 does it: '?' for a character it lacks.
inline void appendGbkOf(Text& out, std::u16string_view name, bool& lossless) {
  const GbkTables& gbk = gbkTables();
  lossless = true;
  out.reserve(out.size() + name.size() * 2);
  for (std::size_t i = 0; i < name.size(); ++i) {
    char16_t c = name[i];
    // A high surrogate goes with the unit after it, and GBK has no character beyond the BMP.
    bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < name.size();
    unsigned short b = pair ? 0 : gbk.bytes[c];
    if (c == 0) {
      out += '\0';
    } else if (b == 0) {
      lossless = false;
      out += '?';
    } else if (b < 0x100) {
      out += static_cast<char>(b);
    } else {
      out += static_cast<char>(b >> 8);
      out += static_cast<char>(b & 0xFF);
    }
    i += pair ? 1 : 0;
  }
}

inline Text gbkOf(std::u16string_view name, bool& lossless) {
  Text out;
  appendGbkOf(out, name, lossless);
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
  const GbkTables& gbk = gbkTables();
  std::u16string out(bytes.size(), u'\0');
  std::size_t units = 0;
  for (std::size_t i = 0; i < bytes.size();) {
    unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (b == 0 || gbk.single[b]) {
      out[units++] = b == 0 ? 0 : gbk.single[b];
      ++i;
      continue;
    }
    unsigned char trail = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
    if (i + 1 < bytes.size() && gbk.pair[b * 256 + trail]) {
      out[units++] = gbk.pair[b * 256 + trail];
      i += 2;
      continue;
    }
    // A byte that begins no character of GBK: one U+FFFD for it, or for it and a byte in the
    // trail range after it; an ASCII byte after it stays a character of its own.
    out[units++] = u'\uFFFD';
    i += b >= 0x81 && b <= 0xFE && trail >= 0x40 && trail != 0x7F && trail != 0xFF ? 2 : 1;
  }
  out.resize(units);
  return out;
}

// The quiet platform with GBK conversions as code page 936 makes them.
struct GbkPlatform : QuietPlatform {
  Text toGbk(std::u16string_view name, bool& lossless) override { return gbkOf(name, lossless); }
  void appendGbk(Text& gbk, std::u16string_view name, bool& lossless) override { appendGbkOf(gbk, name, lossless); }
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
