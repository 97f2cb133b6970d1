// Operations on texts: GBK texts, whose lengths and positions count bytes, and the characters of
// names and pages in UTF-16 and UTF-32.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pricelist {

using Text = std::string;

std::size_t countCrLf(std::string_view text);
// The number of pieces of a split at CR LF, given the text's CR LF count: the empty text gives
// none, and a final CR LF closes the last piece instead of opening an empty one.
std::size_t crlfPieceCount(std::string_view text, std::size_t crlfCount);
std::vector<std::string_view> splitCrLf(std::string_view text);

// Every occurrence of `find`, left to right and never overlapping, replaced; inserted text is not
// searched again. An empty `find` changes nothing.
Text replaceAll(std::string_view text, std::string_view find, std::string_view replacement);

// The name up to, not including, its last "."; the empty text when it has none.
Text baseName(std::string_view name);

Text decimal(std::size_t n);

// Whether the two GBK bytes are a character of GB2312, the character set the page declares: the
// hanzi rows at once, the symbol rows by their cells.
bool isGb2312Symbol(unsigned char lead, unsigned char trail);
inline bool isGb2312(unsigned char lead, unsigned char trail) {
  if (trail < 0xA1 || trail > 0xFE) return false;
  if (lead >= 0xB0 && lead <= 0xF7) return lead != 0xD7 || trail <= 0xF9;
  return isGb2312Symbol(lead, trail);
}

// How many bytes the GBK character at `at` takes: two for a lead byte 0x81-0xFE followed by a
// trail byte 0x40-0xFE other than 0x7F, else one (ASCII, and a byte that starts no character).
// A trail byte can be an ASCII character ("\\" in 乗, 81 5C), so a text is walked from its start.
std::size_t gbkCharacterWidth(std::string_view text, std::size_t at);
// Whether every lead byte 0x81-0xFE of the text has its trail byte after it.
bool everyLeadByteHasItsTrail(std::string_view text);
// Where the run of ASCII bytes that starts at `at` ends: the first byte from 0x80 on, or the end.
std::size_t asciiRunEnd(std::string_view text, std::size_t at);

// The character that starts at text[at], and the UTF-16 units it takes: a surrogate pair is one
// character, a surrogate without its other half stands as itself.
struct Utf16Character {
  char32_t code;
  std::size_t units;
};
Utf16Character characterAt(std::u16string_view text, std::size_t at);

// A surrogate without its other half becomes U+FFFD.
std::u32string toUtf32(std::u16string_view text);
// A code beyond U+10FFFF, or a surrogate, becomes U+FFFD.
std::u16string toUtf16(std::u32string_view text);
void appendUtf16(std::u16string& out, std::u32string_view text);  // the same, onto `out`

}  // namespace pricelist
