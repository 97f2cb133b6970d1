#include "pricelist/names.h"

#include <algorithm>
#include <cstdio>

#include "pricelist/text.h"

namespace pricelist {
namespace {

void appendCharacter(Text& out, char32_t code, std::string_view gbk) {
  if (code < 0x80) {
    switch (code) {
      case '&': out += "&amp;"; return;
      case '%': out += "%25"; return;
      case '#': out += "%23"; return;
      default: out += static_cast<char>(code); return;
    }
  }
  if (gbk.size() == 2 && isGb2312(static_cast<unsigned char>(gbk[0]), static_cast<unsigned char>(gbk[1]))) {
    out += gbk;
    return;
  }
  char reference[16];
  std::snprintf(reference, sizeof reference, "&#x%X;", static_cast<unsigned>(code));
  out += reference;
}

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

Text sourceForm(std::u16string_view name, Platform& platform) {
  bool lossless = false;
  Text whole = platform.toGbk(name, lossless);
  Text out;
  out.reserve(whole.size() + 8);
  // Browsers strip the spaces at either end of an address, and the picture is then not found.
  std::size_t lead = std::min(name.find_first_not_of(u' '), name.size());
  std::size_t tail = name.find_last_not_of(u' ') + 1;  // 0 when the name is all spaces
  std::size_t byte = 0;  // into `whole`, which matches `name` character for character when lossless
  for (std::size_t i = 0; i < name.size();) {
    std::size_t units = isHighSurrogate(name[i]) && i + 1 < name.size() && isLowSurrogate(name[i + 1]) ? 2 : 1;
    char32_t code = units == 2 ? 0x10000 + ((char32_t(name[i]) - 0xD800) << 10) + (char32_t(name[i + 1]) - 0xDC00)
                               : char32_t(name[i]);
    if (code == ' ' && (i < lead || i >= tail)) {
      out += "%20";
      if (lossless) ++byte;
    } else if (lossless) {
      std::size_t width = static_cast<unsigned char>(whole[byte]) >= 0x81 ? 2 : 1;
      appendCharacter(out, code, std::string_view(whole).substr(byte, width));
      byte += width;
    } else if (code < 0x80) {
      appendCharacter(out, code, {});
    } else {
      bool known = false;
      Text gbk = platform.toGbk(name.substr(i, units), known);
      appendCharacter(out, code, known ? std::string_view(gbk) : std::string_view());
    }
    i += units;
  }
  return out;
}

bool isPageName(std::u16string_view name) {
  // Windows folds case in file names; the page's name has no letters but the ASCII ones.
  static constexpr std::u16string_view page = u"报价单.html";
  if (name.size() != page.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char16_t c = name[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != page[i]) return false;
  }
  return true;
}

}  // namespace pricelist
