#include "pricelist/earlier/characters.h"

#include <algorithm>
#include <cstdio>

#include "pricelist/earlier/html.h"
#include "pricelist/named_references.h"
#include "pricelist/names.h"

namespace pricelist {
namespace {

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

std::string folded(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = asciiLower(c);
  return out;
}

void appendCode(std::u16string& out, char32_t code) {
  if (code >= 0x10000) {
    out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
    out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
  } else {
    out += static_cast<char16_t>(code);
  }
}

// The UTF-8 character at bytes[at], as WHATWG's decoder reads it: its code and how many bytes it
// takes; a byte sequence that is no character gives U+FFFD for the bytes that began it, up to the
// one that broke it.
struct Utf8Character {
  char32_t code;
  std::size_t bytes;
  bool valid;
};
Utf8Character utf8At(std::string_view bytes, std::size_t at) {
  unsigned char b = static_cast<unsigned char>(bytes[at]);
  if (b < 0x80) return {b, 1, true};
  std::size_t need = 0;
  char32_t code = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    need = 1;
    code = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    need = 2;
    code = b & 0x0F;
    if (b == 0xE0) low = 0xA0;
    if (b == 0xED) high = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    need = 3;
    code = b & 0x07;
    if (b == 0xF0) low = 0x90;
    if (b == 0xF4) high = 0x8F;
  }
  if (need == 0) return {0xFFFD, 1, false};
  std::size_t j = at + 1;
  for (std::size_t k = 0; k < need; ++k, ++j) {
    if (j >= bytes.size()) return {0xFFFD, j - at, false};
    unsigned char t = static_cast<unsigned char>(bytes[j]);
    if (t < low || t > high) return {0xFFFD, j - at, false};
    low = 0x80;
    high = 0xBF;
    code = (code << 6) | (t & 0x3F);
  }
  return {code, j - at, true};
}

std::u16string utf8Characters(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    std::size_t ascii = asciiRunEnd(bytes, i);
    out.append(bytes.begin() + static_cast<std::ptrdiff_t>(i), bytes.begin() + static_cast<std::ptrdiff_t>(ascii));
    if ((i = ascii) >= bytes.size()) break;
    Utf8Character c = utf8At(bytes, i);
    appendCode(out, c.code);
    i += c.bytes;
  }
  return out;
}

// Whether the bytes are UTF-8 as that decoder reads it, without a U+FFFD.
bool isUtf8(std::string_view bytes) {
  for (std::size_t i = 0;;) {
    i = asciiRunEnd(bytes, i);
    if (i >= bytes.size()) return true;
    Utf8Character c = utf8At(bytes, i);
    if (!c.valid) return false;
    i += c.bytes;
  }
}

std::u16string utf16Characters(std::string_view bytes, bool bigEndian) {
  std::u16string units;
  units.reserve(bytes.size() / 2 + 1);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    unsigned char a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
    units += static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
  }
  if (bytes.size() % 2) units += u'\uFFFD';
  return units;
}

enum class Charset { none, utf8, gbk, gb18030, unreadable };

Charset charsetOfLabel(std::string_view label, std::string* name) {
  while (!label.empty() && html::isSpace(static_cast<unsigned char>(label.front()))) label.remove_prefix(1);
  while (!label.empty() && html::isSpace(static_cast<unsigned char>(label.back()))) label.remove_suffix(1);
  std::string l = folded(label);
  for (std::string_view utf8 : {"utf-8", "utf8", "unicode-1-1-utf-8", "unicode11utf8", "unicode20utf8", "x-unicode20utf8"})
    if (l == utf8) return Charset::utf8;
  // The labels the encoding standard gives for GBK; GB2312 is read as GBK, which contains it.
  for (std::string_view gbk : {"gbk", "gb2312", "gb_2312", "gb_2312-80", "chinese", "csgb2312", "csiso58gb231280",
                               "iso-ir-58", "x-gbk"})
    if (l == gbk) return Charset::gbk;
  if (l == "gb18030") return Charset::gb18030;
  if (name) {
    name->clear();
    for (char c : label) *name += static_cast<unsigned char>(c) < 0x80 ? c : '?';
  }
  return Charset::unreadable;
}

// An attribute's value as the prescan reads it, byte by byte: references resolved, one "?" for
// a character they give beyond ASCII.
std::string prescanValue(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size();) {
    char c = value[i];
    if (c == '\r') {
      out += '\n';
      i += i + 1 < value.size() && value[i + 1] == '\n' ? 2 : 1;
      continue;
    }
    if (c != '&') {
      out += c == '\0' ? '?' : c;
      ++i;
      continue;
    }
    html::Reference r = html::reference(value, i + 1, true);
    if (r.end == i + 1) {
      out += '&';
      ++i;
      continue;
    }
    out += r.code < 0x80 ? static_cast<char>(r.code) : '?';
    i = r.end;
  }
  return out;
}

// The charset a <meta content="text/html; charset=..."> names.
std::optional<std::string> charsetInContent(std::string_view content) {
  std::string lower = folded(content);
  for (std::size_t at = lower.find("charset"); at != std::string::npos; at = lower.find("charset", at)) {
    std::size_t i = at + 7;
    while (i < lower.size() && html::isSpace(static_cast<unsigned char>(lower[i]))) ++i;
    if (i >= lower.size() || lower[i] != '=') {
      at = i;
      continue;
    }
    ++i;
    while (i < lower.size() && html::isSpace(static_cast<unsigned char>(lower[i]))) ++i;
    if (i >= lower.size()) return std::nullopt;
    if (lower[i] == '"' || lower[i] == '\'') {
      std::size_t close = lower.find(lower[i], i + 1);
      if (close == std::string::npos) return std::nullopt;
      return std::string(content.substr(i + 1, close - i - 1));
    }
    std::size_t end = i;
    while (end < lower.size() && !html::isSpace(static_cast<unsigned char>(lower[end])) && lower[end] != ';') ++end;
    return std::string(content.substr(i, end - i));
  }
  return std::nullopt;
}

// The first <meta> declaration of the first 1024 bytes, as a browser's prescan finds it. The
// markup is ASCII in every character set the pages come in, so the bytes are read one by one.
Charset declaredCharset(std::string_view bytes, std::string* name) {
  html::Tokenizer tokens(bytes.substr(0, 1024));
  while (const html::Token* t = tokens.next()) {
    if (t->kind != html::Token::startTag || !t->is("meta")) continue;
    if (const html::Attribute* charset = t->attribute("charset")) return charsetOfLabel(prescanValue(charset->value), name);
    const html::Attribute* equiv = t->attribute("http-equiv");
    const html::Attribute* content = t->attribute("content");
    if (equiv && content && folded(prescanValue(equiv->value)) == "content-type")
      if (std::optional<std::string> charset = charsetInContent(prescanValue(content->value)))
        return charsetOfLabel(*charset, name);
  }
  return Charset::none;
}

bool isLead(unsigned char b) { return b >= 0x81 && b <= 0xFE; }

// In the table of decoded characters: the single bytes 0x80 to 0xFF first, then the pairs.
constexpr std::size_t singles = 0x80, trails = 0xFF - 0x40;
std::size_t pairIndex(unsigned char lead, unsigned char trail) { return singles + (lead - 0x81) * trails + (trail - 0x40); }

}  // namespace

std::optional<std::u16string> validUtf8(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      out += static_cast<char16_t>(b);
      ++i;
      continue;
    }
    Utf8Character c = utf8At(bytes, i);
    if (!c.valid) return std::nullopt;
    appendCode(out, c.code);
    i += c.bytes;
  }
  return out;
}

std::u16string characters(const ReadableBytes& read, TextCodec& codec) {
  return read.encoding == Encoding::utf8 ? utf8Characters(read.bytes()) : codec.fromGbk(read.bytes());
}

void CodePage936::askDecoding() {
  decodingAsked_ = true;
  // Every byte that can stand alone beyond ASCII, and every pair, in one text; the table only
  // when each of them came out as one UTF-16 unit.
  std::string all;
  for (unsigned b = 0x80; b <= 0xFF; ++b)
    if (!isLead(static_cast<unsigned char>(b))) all += static_cast<char>(b);
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead)
    for (unsigned trail = 0x40; trail <= 0xFE; ++trail)
      if (trail != 0x7F) {
        all += static_cast<char>(lead);
        all += static_cast<char>(trail);
      }
  std::u16string wide = codec_.fromGbk(all);
  if (wide.size() != 2 + (0xFE - 0x81 + 1) * (trails - 1)) {
    tables_ = false;
    return;
  }
  decoded_.assign(singles + (0xFE - 0x81 + 1) * trails, u'\uFFFD');
  std::size_t at = 0;
  for (unsigned b = 0x80; b <= 0xFF; ++b)
    if (!isLead(static_cast<unsigned char>(b))) decoded_[b - 0x80] = wide[at++];
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead)
    for (unsigned trail = 0x40; trail <= 0xFE; ++trail)
      if (trail != 0x7F) decoded_[pairIndex(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail))] = wide[at++];
  markupRead_ = std::any_of(decoded_.begin(), decoded_.end(), [](char16_t c) { return c < 0x40; });
}

char16_t CodePage936::decode(std::string_view character) {
  if (tables_ && !decodingAsked_) askDecoding();
  char16_t c;
  if (tables_) {
    unsigned char lead = static_cast<unsigned char>(character[0]);
    c = character.size() == 2 ? decoded_[pairIndex(lead, static_cast<unsigned char>(character[1]))] : decoded_[lead - 0x80];
  } else {
    std::u16string wide = codec_.fromGbk(character);
    c = wide.empty() ? u'\uFFFD' : wide[0];
  }
  return c >= 0xD800 && c <= 0xDFFF ? u'\uFFFD' : c;
}

bool CodePage936::readsMarkupIn(std::string_view bytes) {
  if (tables_ && !decodingAsked_) askDecoding();
  if (tables_) {
    if (!markupRead_) return false;
    for (std::size_t i = asciiRunEnd(bytes, 0); i < bytes.size(); i = asciiRunEnd(bytes, i)) {
      std::size_t width = gbkCharacterWidth(bytes, i);
      if (decode(bytes.substr(i, width)) < 0x40) return true;
      i += width;
    }
    return false;
  }
  // Each run of bytes beyond ASCII, with the bytes a trail byte can be after it, as it is read.
  for (std::size_t i = asciiRunEnd(bytes, 0); i < bytes.size(); i = asciiRunEnd(bytes, i)) {
    std::size_t end = i;
    while (end < bytes.size() && static_cast<unsigned char>(bytes[end]) >= 0x40) ++end;
    for (char16_t c : codec_.fromGbk(bytes.substr(i, end - i)))
      if (c < 0x40) return true;
    i = end;
  }
  return false;
}

void CodePage936::askEncoding() {
  encodingAsked_ = true;
  // Every character of the BMP beyond ASCII in one text; what each came out as is told by GBK's
  // widths, and a character that does not read back as itself is asked alone.
  std::u16string all;
  all.reserve(0xFFFF - 0x80 - 0x800);
  for (unsigned c = 0x80; c <= 0xFFFF; ++c)
    if (c < 0xD800 || c > 0xDFFF) all += static_cast<char16_t>(c);
  bool lossless = false;
  Text gbk = codec_.toGbk(all, lossless);
  std::vector<unsigned short> table(0x10000, 0);
  std::size_t at = 0;
  for (char16_t c : all) {
    if (at >= gbk.size()) {
      encodeTables_ = false;
      return;
    }
    std::size_t width = gbkCharacterWidth(gbk, at);
    std::string_view bytes = std::string_view(gbk).substr(at, width);
    at += width;
    if (bytes == "?") continue;  // the codec's mark for a character GBK lacks
    if (decode(bytes) != c) {
      Text alone = codec_.toGbk(std::u16string_view(&c, 1), lossless);
      if (!lossless || alone.empty() || alone.size() > 2) continue;
      table[c] = static_cast<unsigned short>(alone.size() == 1 ? 0x100 | static_cast<unsigned char>(alone[0])
                                                               : static_cast<unsigned char>(alone[0]) << 8 |
                                                                     static_cast<unsigned char>(alone[1]));
      continue;
    }
    table[c] = static_cast<unsigned short>(width == 1 ? 0x100 | static_cast<unsigned char>(bytes[0])
                                                      : static_cast<unsigned char>(bytes[0]) << 8 |
                                                            static_cast<unsigned char>(bytes[1]));
  }
  if (at != gbk.size()) {
    encodeTables_ = false;
    return;
  }
  encoded_ = std::move(table);
}

std::size_t CodePage936::encode(char32_t code, char (&bytes)[2]) {
  if (code > 0xFFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;  // GBK has none of them
  if (encodeTables_ && !encodingAsked_) askEncoding();
  if (encodeTables_ && tables_) {
    unsigned short gbk = encoded_[code];
    if (gbk == 0) return 0;
    if (gbk >> 8 == 1) {
      bytes[0] = static_cast<char>(gbk & 0xFF);
      return 1;
    }
    bytes[0] = static_cast<char>(gbk >> 8);
    bytes[1] = static_cast<char>(gbk & 0xFF);
    return 2;
  }
  char16_t unit = static_cast<char16_t>(code);
  bool lossless = false;
  Text gbk = codec_.toGbk(std::u16string_view(&unit, 1), lossless);
  if (!lossless || gbk.empty() || gbk.size() > 2) return 0;
  std::copy(gbk.begin(), gbk.end(), bytes);
  return gbk.size();
}

void appendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

std::string utf8Of(std::u16string_view characters) {
  std::string out;
  out.reserve(characters.size() * 3);
  for (std::size_t i = 0; i < characters.size();) {
    Utf16Character c = characterAt(characters, i);
    i += c.units;
    appendUtf8(out, c.code >= 0xD800 && c.code <= 0xDFFF ? 0xFFFD : c.code);
  }
  return out;
}

std::u32string asciiFolded(std::u32string_view text) {
  std::u32string out(text);
  for (char32_t& c : out)
    if (c >= 'A' && c <= 'Z') c += 32;
  return out;
}

ReadableBytes readableGbk(std::string_view bytes, CodePage936& gbk) {
  if (everyLeadByteHasItsTrail(bytes) && !gbk.readsMarkupIn(bytes)) return {bytes, Encoding::gbk, std::nullopt};
  return {{}, Encoding::utf8, utf8Of(gbk.codec().fromGbk(bytes))};
}

std::optional<ReadableBytes> readableBytes(std::string_view page, CodePage936& gbk, std::string* unreadable) {
  auto asItIs = [](std::string_view bytes, Encoding encoding) { return ReadableBytes{bytes, encoding, std::nullopt}; };
  auto converted = [](std::u16string_view characters) { return ReadableBytes{{}, Encoding::utf8, utf8Of(characters)}; };
  if (page.starts_with("\xEF\xBB\xBF")) {
    std::string_view rest = page.substr(3);
    return isUtf8(rest) ? asItIs(rest, Encoding::utf8) : converted(utf8Characters(rest));
  }
  if (page.starts_with("\xFF\xFE")) return converted(utf16Characters(page.substr(2), false));
  if (page.starts_with("\xFE\xFF")) return converted(utf16Characters(page.substr(2), true));
  bool valid = isUtf8(page);
  switch (declaredCharset(page, unreadable)) {
    case Charset::utf8:
      if (valid) return asItIs(page, Encoding::utf8);
      // Saved as GBK under a meta left from elsewhere: read what the bytes are.
      if (std::u16string other = gbk.codec().fromGbk(page); other.find(u'\uFFFD') == std::u16string::npos) {
        if (everyLeadByteHasItsTrail(page) && !gbk.readsMarkupIn(page)) return asItIs(page, Encoding::gbk);
        return converted(other);
      }
      return converted(utf8Characters(page));
    case Charset::gbk:
      // Notepad saves as UTF-8 and leaves the meta as it was. GBK text is valid UTF-8 by chance
      // only when it is a few characters long, so UTF-8 that is valid is taken for what it is.
      return valid && asciiRunEnd(page, 0) < page.size() ? asItIs(page, Encoding::utf8) : readableGbk(page, gbk);
    case Charset::gb18030:
      return converted(gbk.codec().fromGb18030(page));
    case Charset::unreadable:
      return std::nullopt;
    case Charset::none:
      break;
  }
  return valid ? asItIs(page, Encoding::utf8) : readableGbk(page, gbk);
}

std::size_t PageCharacters::width(std::string_view bytes, std::size_t at) const {
  if (encoding_ == Encoding::gbk) return gbkCharacterWidth(bytes, at);
  unsigned char b = static_cast<unsigned char>(bytes[at]);
  std::size_t width = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
  return std::min(width, bytes.size() - at);
}

char32_t PageCharacters::decode(std::string_view character) {
  if (encoding_ == Encoding::gbk) return gbk_.decode(character);
  return utf8At(character, 0).code;
}

bool PageCharacters::gb2312(char32_t code, char (&bytes)[2]) {
  return code >= 0x80 && code != 0xA0 && gbk_.encode(code, bytes) == 2 &&
         pricelist::isGb2312(static_cast<unsigned char>(bytes[0]), static_cast<unsigned char>(bytes[1]));
}

char32_t PageCharacters::utf8(std::string_view bytes, std::size_t at, std::size_t& width) {
  Utf8Character c = utf8At(bytes, at);
  width = c.bytes;
  return c.code;
}

void PageCharacters::appendForm(Text& out, char32_t code) {
  // What stands for itself or by a reference of its own needs no GBK bytes.
  char gbk[2];
  std::size_t size = code >= 0x80 && code != 0xA0 && isTextCharacter(code) ? gbk_.encode(code, gbk) : 0;
  appendTextCharacter(out, code, std::string_view(gbk, size));
}

std::u32string PageCharacters::text(std::string_view bytes) {
  std::u32string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (b >= 0x80) {
      std::size_t w = width(bytes, i);
      out += decode(bytes.substr(i, w));
      i += w;
    } else if (b == '&') {
      html::Reference r = html::reference(bytes, i + 1, false);
      out += r.code;
      i = r.end == i + 1 ? i + 1 : r.end;
    } else if (b == '\r') {
      out += U'\n';
      i += i + 1 < bytes.size() && bytes[i + 1] == '\n' ? 2 : 1;
    } else {
      out += b;
      ++i;
    }
  }
  return out;
}

std::u16string PageCharacters::value(std::string_view bytes) {
  std::u16string out;
  appendValue(out, bytes);
  return out;
}

void PageCharacters::appendValue(std::u16string& out, std::string_view bytes) {
  out.reserve(out.size() + bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (b >= 0x80) {
      std::size_t w = width(bytes, i);
      appendCode(out, decode(bytes.substr(i, w)));
      i += w;
    } else if (b == '&') {
      html::Reference r = html::reference(bytes, i + 1, true);
      if (r.end == i + 1) {
        out += u'&';
        ++i;
      } else {
        appendCode(out, r.code);
        i = r.end;
      }
    } else if (b == '\r') {
      out += u'\n';
      i += i + 1 < bytes.size() && bytes[i + 1] == '\n' ? 2 : 1;
    } else {
      out += b == 0 ? u'\uFFFD' : static_cast<char16_t>(b);
      ++i;
    }
  }
}

std::u16string formCharacters(std::string_view form, TextCodec& codec) {
  std::u16string out;
  constexpr std::string_view lineBreak = "<br />";
  for (std::size_t i = 0; i < form.size();) {
    if (form.substr(i).starts_with(lineBreak)) {
      out += u'\n';
      i += lineBreak.size();
    } else if (form[i] == '&') {
      html::Reference r = html::reference(form, i + 1, false);
      appendCode(out, r.code);
      i = r.end == i + 1 ? i + 1 : r.end;
    } else {
      std::size_t end = i + 1;
      while (end < form.size() && form[end] != '&' && form[end] != '<') ++end;
      out += codec.fromGbk(form.substr(i, end - i));
      i = end;
    }
  }
  return out;
}

}  // namespace pricelist
