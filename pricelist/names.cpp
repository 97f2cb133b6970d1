#include "pricelist/names.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "pricelist/named_references.h"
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
  // Writer misreads numeric references to the characters of Latin-1 in a gb2312 page, and its next
  // save loses them; it reads the names of HTML 4 right.
  if (std::optional<std::string_view> name = referenceName(code)) {
    out.append("&").append(*name).append(";");
    return;
  }
  char reference[16];
  std::snprintf(reference, sizeof reference, "&#x%X;", static_cast<unsigned>(code));
  out += reference;
}

constexpr std::u16string_view temporaryEnding = u".tmp";
constexpr std::u16string_view partEnding = u".part";

void appendDecimal(std::u16string& out, std::uint64_t n) {
  char digits[24];
  int length = std::snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(n));
  out.append(digits, digits + length);
}

// The number at the start of `text`, which loses its digits; nothing when it starts with none or
// the number is above `largest`.
std::optional<std::uint64_t> takeDecimal(std::u16string_view& text, std::uint64_t largest) {
  std::uint64_t n = 0;
  std::size_t i = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    unsigned digit = text[i] - u'0';
    if (n > (largest - digit) / 10) return std::nullopt;
    n = n * 10 + digit;
  }
  if (i == 0) return std::nullopt;
  text.remove_prefix(i);
  return n;
}

// Whether the page takes the GBK bytes of `name` as they are: every character GBK has, none
// that `escape` changes, no space at either end, and each of the others one of GB2312. Most
// names are, and each of them then costs no second text.
bool standsAsItIs(std::u16string_view name, std::string_view gbk, Escape escape) {
  if (name.empty() || name.front() == u' ' || name.back() == u' ') return false;
  std::size_t wide = 0;
  for (char16_t c : name) {
    if ((c >= 0xD800 && c <= 0xDFFF) || escape(c)) return false;
    wide += c >= 0x80;
  }
  if (gbk.size() != name.size() + wide) return false;  // each character GBK has in one byte or two
  for (std::size_t i = 0; i < gbk.size(); ++i) {
    auto lead = static_cast<unsigned char>(gbk[i]);
    if (lead < 0x80) continue;
    if (i + 1 >= gbk.size() || !isGb2312(lead, static_cast<unsigned char>(gbk[i + 1]))) return false;
    ++i;
  }
  return true;
}

}  // namespace

bool isTextCharacter(char32_t code) {
  return code == '\t' || code == '\n' ||
         !(code < 0x20 || code == 0x7F || (code >= 0x80 && code < 0xA0) || code == 0xFFFE || code == 0xFFFF);
}

Text sourceForm(std::u16string_view name, TextCodec& codec) { return pageForm(name, codec, sourceEscape); }

std::u16string nameOfSource(std::string_view source, TextCodec& codec) {
  std::u16string name;
  // The GBK bytes between the escapes go to the codec a run at a time.
  std::size_t run = 0;
  auto character = [&](std::size_t at, std::size_t length, char32_t code) {
    name += codec.fromGbk(source.substr(run, at - run));
    appendUtf16(name, std::u32string_view(&code, 1));
    run = at + length;
  };
  for (std::size_t at = 0; at < source.size();) {
    std::string_view rest = source.substr(at);
    if (rest.starts_with("%25") || rest.starts_with("%23") || rest.starts_with("%20")) {
      character(at, 3, rest[2] == '5' ? '%' : rest[2] == '3' ? '#' : ' ');
      at += 3;
      continue;
    }
    std::size_t end = rest.starts_with('&') ? rest.find(';') : std::string_view::npos;
    if (end != std::string_view::npos) {
      std::string_view reference = rest.substr(1, end - 1);
      if (reference.starts_with("#x") && reference.size() > 2 && reference.size() <= 8) {
        char32_t code = 0;
        bool hex = true;
        for (char c : reference.substr(2)) {
          int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
          hex = hex && digit >= 0;
          code = code * 16 + static_cast<char32_t>(digit);
        }
        if (hex) character(at, end + 1, code);
      } else if (const NamedReference* named = namedReference(reference)) {
        character(at, end + 1, named->code);
      }
      at += end + 1;
      continue;
    }
    at += gbkCharacterWidth(source, at);
  }
  return name += codec.fromGbk(source.substr(run));
}

Text textForm(std::u16string_view text, TextCodec& codec) { return pageForm(text, codec, textEscape); }

void appendTextForm(Text& out, std::u16string_view text, TextCodec& codec) { appendPageForm(out, text, codec, textEscape); }

void appendTextCharacter(Text& out, char32_t code, std::string_view gbk) { appendCharacter(out, code, gbk, textEscape); }

Text pageForm(std::u16string_view name, TextCodec& codec, Escape escape) {
  Text out;
  appendPageForm(out, name, codec, escape);
  return out;
}

void appendPageForm(Text& out, std::u16string_view name, TextCodec& codec, Escape escape) {
  bool lossless = false;
  std::size_t at = out.size();
  codec.appendGbk(out, name, lossless);
  if (lossless && standsAsItIs(name, std::string_view(out).substr(at), escape)) return;
  Text whole = out.substr(at);
  out.resize(at);
  out.reserve(out.size() + whole.size() + 8);
  // Browsers strip the spaces at either end of an address, and the picture is then not found; a
  // text keeps them.
  bool address = escape == sourceEscape;
  std::size_t lead = address ? std::min(name.find_first_not_of(u' '), name.size()) : 0;
  std::size_t tail = address ? name.find_last_not_of(u' ') + 1 : name.size();  // 0 when the name is all spaces
  std::size_t byte = 0;  // into `whole`, which matches `name` character for character when lossless
  for (std::size_t i = 0; i < name.size();) {
    auto [code, units] = characterAt(name, i);
    if (code == ' ' && (i < lead || i >= tail)) {
      out += "%20";
      if (lossless) ++byte;
    } else if (lossless) {
      std::size_t width = gbkCharacterWidth(whole, byte);
      appendCharacter(out, code, std::string_view(whole).substr(byte, width), escape);
      byte += width;
    } else if (code < 0x80) {
      appendCharacter(out, code, {}, escape);
    } else {
      bool known = false;
      Text gbk = codec.toGbk(name.substr(i, units), known);
      appendCharacter(out, code, known ? std::string_view(gbk) : std::string_view(), escape);
    }
    i += units;
  }
}

// The upper-case form of a UTF-16 unit as Windows' file systems fold names: one unit for one,
// no locale, no special casing. Letters outside these scripts stay as they are, so two names
// that differ only there count as two files.
static char16_t fileNameUpper(char16_t c) {
  if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) ||
      (c >= 0x430 && c <= 0x44F) || (c >= 0xFF41 && c <= 0xFF5A))
    return static_cast<char16_t>(c - 0x20);
  if (c == 0xFF) return 0x178;
  if (c >= 0x450 && c <= 0x45F) return static_cast<char16_t>(c - 0x50);
  // Latin Extended-A pairs upper and lower case side by side, upper first, except where ı, ĸ
  // and ŉ break the rhythm.
  bool oddLower = (c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177);
  bool evenLower = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
  if ((oddLower && c % 2 == 1) || (evenLower && c % 2 == 0)) return static_cast<char16_t>(c - 1);
  return c;
}

bool sameFileName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (fileNameUpper(a[i]) != fileNameUpper(b[i])) return false;
  return true;
}

std::size_t fileNameHash(std::u16string_view name) {
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a, 64-bit also in the 32-bit program
  for (char16_t c : name) hash = (hash ^ fileNameUpper(c)) * 1099511628211ull;
  return static_cast<std::size_t>(hash ^ (hash >> 32));
}

// LibreOffice's lock file and the owner file Word and WPS keep beside a page they have open:
// they come and go with the page and show no picture.
bool isPageName(std::u16string_view name) {
  for (std::u16string_view own : {pageFileName, std::u16string_view(u".~lock.报价单.html#"), std::u16string_view(u"~$报价单.html")})
    if (sameFileName(name, own)) return true;
  return false;
}

std::u16string temporaryName(std::u16string_view file, const Writer& writer, unsigned attempt, bool whole) {
  std::u16string name(file);
  name += u'.';
  appendDecimal(name, writer.process);
  name += u'-';
  appendDecimal(name, writer.started);
  name += u'-';
  appendDecimal(name, attempt);
  if (!whole) name += partEnding;
  return name += temporaryEnding;
}

std::optional<Temporary> temporaryOf(std::u16string_view name, std::u16string_view file) {
  if (name.size() <= file.size() + 1 || !sameFileName(name.substr(0, file.size()), file) || name[file.size()] != u'.')
    return std::nullopt;
  name.remove_prefix(file.size() + 1);
  Temporary found{};
  std::optional<std::uint64_t> process = takeDecimal(name, 0xFFFFFFFFu);
  if (!process || !name.starts_with(u'-')) return std::nullopt;
  found.writer.process = static_cast<unsigned long>(*process);
  name.remove_prefix(1);
  std::optional<std::uint64_t> number = takeDecimal(name, UINT64_MAX);
  if (!number) return std::nullopt;
  // Named by a writer that says when it started; older ones name the process alone.
  if (name.starts_with(u'-')) {
    name.remove_prefix(1);
    found.writer.started = *number;
    if (*number == 0 || !takeDecimal(name, UINT64_MAX)) return std::nullopt;
  }
  found.whole = true;
  if (sameFileName(name, temporaryEnding)) return found;
  found.whole = false;
  if (name.size() == partEnding.size() + temporaryEnding.size() && sameFileName(name.substr(0, partEnding.size()), partEnding) &&
      sameFileName(name.substr(partEnding.size()), temporaryEnding))
    return found;
  return std::nullopt;
}

bool isPageTemporary(std::u16string_view name) { return temporaryOf(name, pageFileName).has_value(); }

}  // namespace pricelist
