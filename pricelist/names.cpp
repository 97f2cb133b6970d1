#include "pricelist/names.h"

#include <cstdio>

#include "pricelist/text.h"

namespace pricelist {
namespace {

// A name in an image source: "&" as the markup needs it, "%" and "#" as the address does.
std::optional<std::string_view> sourceEscape(char32_t code) {
  switch (code) {
    case '&': return "&amp;";
    case '%': return "%25";
    case '#': return "%23";
    default: return std::nullopt;
  }
}

// Typed text in a cell: markup characters as references, and characters XHTML does not allow
// left out.
std::optional<std::string_view> textEscape(char32_t code) {
  switch (code) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case 0xA0: return "&nbsp;";
    default:
      if (!isTextCharacter(code)) return "";
      return std::nullopt;
  }
}

void appendCharacter(Text& out, char32_t code, std::string_view gbk, Escape escape) {
  if (std::optional<std::string_view> escaped = escape(code)) {
    out += *escaped;
    return;
  }
  if (code < 0x80) {
    out += static_cast<char>(code);
    return;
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

bool isTextCharacter(char32_t code) {
  return code == '\t' || code == '\n' ||
         !(code < 0x20 || code == 0x7F || (code >= 0x80 && code < 0xA0) || code == 0xFFFE || code == 0xFFFF);
}

Text sourceForm(std::u16string_view name, Platform& platform) { return pageForm(name, platform, sourceEscape); }

Text textForm(std::u16string_view text, Platform& platform) { return pageForm(text, platform, textEscape); }

Text pageForm(std::u16string_view name, Platform& platform, Escape escape) {
  bool lossless = false;
  Text whole = platform.toGbk(name, lossless);
  Text out;
  out.reserve(whole.size() + 8);
  std::size_t byte = 0;  // into `whole`, which matches `name` character for character when lossless
  for (std::size_t i = 0; i < name.size();) {
    std::size_t units = isHighSurrogate(name[i]) && i + 1 < name.size() && isLowSurrogate(name[i + 1]) ? 2 : 1;
    char32_t code = units == 2 ? 0x10000 + ((char32_t(name[i]) - 0xD800) << 10) + (char32_t(name[i + 1]) - 0xDC00)
                               : char32_t(name[i]);
    if (lossless) {
      std::size_t width = static_cast<unsigned char>(whole[byte]) >= 0x81 ? 2 : 1;
      appendCharacter(out, code, std::string_view(whole).substr(byte, width), escape);
      byte += width;
    } else if (code < 0x80) {
      appendCharacter(out, code, {}, escape);
    } else {
      bool known = false;
      Text gbk = platform.toGbk(name.substr(i, units), known);
      appendCharacter(out, code, known ? std::string_view(gbk) : std::string_view(), escape);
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
