#include "pricelist/text.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace pricelist {

std::size_t countCrLf(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = text.find("\r\n"); at != std::string_view::npos; at = text.find("\r\n", at + 2))
    ++count;
  return count;
}

std::size_t crlfPieceCount(std::string_view text, std::size_t crlfCount) {
  if (text.empty()) return 0;
  bool closed = text.size() >= 2 && text.substr(text.size() - 2) == "\r\n";
  return crlfCount + (closed ? 0 : 1);
}

std::vector<std::string_view> splitCrLf(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    pieces.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return pieces;
}

Text replaceAll(std::string_view text, std::string_view find, std::string_view replacement) {
  if (find.empty()) return Text(text);
  Text result;
  result.reserve(text.size());
  std::size_t start = 0;
  for (std::size_t at = text.find(find); at != std::string_view::npos; at = text.find(find, start)) {
    result.append(text, start, at - start).append(replacement);
    start = at + find.size();
  }
  result.append(text, start);
  return result;
}

Text baseName(std::string_view name) {
  // No GBK trail byte is a ".", so a byte search finds only real dots.
  std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? Text() : Text(name.substr(0, dot));
}

Text decimal(std::size_t n) { return std::to_string(n); }

bool isGb2312Symbol(unsigned char lead, unsigned char trail) {
  // The symbol rows, each with the cells GB2312 assigns.
  struct Span { unsigned char first, last; };
  static const std::vector<Span> symbolRows[9] = {
      {{0xA1, 0xFE}},                              // A1 punctuation
      {{0xB1, 0xE2}, {0xE5, 0xEE}, {0xF1, 0xFC}},  // A2 numbers
      {{0xA1, 0xFE}},                              // A3 full-width ASCII
      {{0xA1, 0xF3}},                              // A4 hiragana
      {{0xA1, 0xF6}},                              // A5 katakana
      {{0xA1, 0xB8}, {0xC1, 0xD8}},                // A6 Greek
      {{0xA1, 0xC1}, {0xD1, 0xF1}},                // A7 Cyrillic
      {{0xA1, 0xBA}, {0xC5, 0xE9}},                // A8 pinyin, bopomofo
      {{0xA4, 0xEF}},                              // A9 box drawing
  };
  if (lead < 0xA1 || lead > 0xA9) return false;
  for (Span span : symbolRows[lead - 0xA1])
    if (trail >= span.first && trail <= span.last) return true;
  return false;
}

std::size_t gbkCharacterWidth(std::string_view text, std::size_t at) {
  unsigned char lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x81 || lead > 0xFE || at + 1 >= text.size()) return 1;
  unsigned char trail = static_cast<unsigned char>(text[at + 1]);
  return trail >= 0x40 && trail <= 0xFE && trail != 0x7F ? 2 : 1;
}

Utf16Character characterAt(std::u16string_view text, std::size_t at) {
  char16_t c = text[at];
  if (c >= 0xD800 && c <= 0xDBFF && at + 1 < text.size() && text[at + 1] >= 0xDC00 && text[at + 1] <= 0xDFFF)
    return {0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(text[at + 1]) - 0xDC00), 2};
  return {c, 1};
}

std::u32string toUtf32(std::u16string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    Utf16Character c = characterAt(text, i);
    out += c.code >= 0xD800 && c.code <= 0xDFFF ? 0xFFFD : c.code;
    i += c.units;
  }
  return out;
}

namespace {

constexpr std::uint64_t highBits = 0x8080808080808080ull;

// The eight bytes at `at`; a byte of 0x80 or above has its high bit in the word.
std::uint64_t eightAt(std::string_view text, std::size_t at) {
  std::uint64_t eight;
  std::memcpy(&eight, text.data() + at, 8);
  return eight;
}

// How many bytes of the eight come before the first of 0x80 or above, given their high bits.
std::size_t asciiBefore(std::uint64_t high) {
  static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big);
  return std::endian::native == std::endian::little ? std::countr_zero(high) / 8 : std::countl_zero(high) / 8;
}

}  // namespace

std::size_t asciiRunEnd(std::string_view text, std::size_t at) {
  // Most of a page is ASCII: eight bytes at a time, then the rest one by one.
  while (at + 8 <= text.size()) {
    if (std::uint64_t high = eightAt(text, at) & highBits) return at + asciiBefore(high);
    at += 8;
  }
  while (at < text.size() && static_cast<unsigned char>(text[at]) < 0x80) ++at;
  return at;
}

bool everyLeadByteHasItsTrail(std::string_view text) {
  const std::size_t size = text.size();
  for (std::size_t i = asciiRunEnd(text, 0); i < size; i = asciiRunEnd(text, i)) {
    // A run of characters beyond ASCII, each taken whole.
    while (i < size) {
      unsigned char b = static_cast<unsigned char>(text[i]);
      if (b < 0x80) break;
      if (b == 0x80 || b == 0xFF) {
        ++i;
        continue;
      }
      if (i + 1 >= size) return false;
      unsigned char trail = static_cast<unsigned char>(text[i + 1]);
      if (trail < 0x40 || trail == 0x7F || trail == 0xFF) return false;
      i += 2;
    }
  }
  return true;
}

std::u16string toUtf16(std::u32string_view text) {
  std::u16string out;
  out.reserve(text.size());
  appendUtf16(out, text);
  return out;
}

void appendUtf16(std::u16string& out, std::u32string_view text) {
  for (char32_t c : text) {
    if (c >= 0x10000 && c <= 0x10FFFF) {
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) ? 0xFFFD : c);
    }
  }
}

}  // namespace pricelist
