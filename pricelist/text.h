// Operations on GBK texts. Lengths and positions count bytes.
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

// Whether the two GBK bytes are a character of GB2312, the character set the page declares.
bool isGb2312(unsigned char lead, unsigned char trail);

}  // namespace pricelist
