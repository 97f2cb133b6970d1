// How a piece of the text of an earlier page looks, as the seller made it in a word processor,
// and the clean markup that shows it again: the few elements and style declarations that every
// word processor reads back and shops' description editors keep (b, i, u, a href, br, and a span
// with a colour, a size, a background and a font), never the class, id or mso- property of the
// program that saved the page.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pricelist/codec.h"
#include "pricelist/text.h"

namespace pricelist {

struct Look {
  bool bold = false, italic = false, underline = false;
  Text colour = {}, background = {};  // "#rrggbb"
  Text size = {};                     // in points or pixels: "14pt", "10.5pt", "18px"
  std::u16string font = {};           // a face's name
  std::u16string link = {};           // an address of the web, of mail or of a telephone
  bool operator==(const Look&) const = default;
  bool plain() const { return *this == Look{}; }
};

// What of an element tells the look of what it holds: its name in lower case and the values of
// the few attributes that do, as the characters they stand for (references resolved); empty
// where the element has none.
struct Element {
  std::string_view tag = {};
  std::u32string_view style = {}, color = {}, size = {}, face = {}, href = {};
};

// The look an element gives what it holds, on top of the look around it: b, strong, i, em, u,
// ins, an a whose address leads to the web, to mail or to a telephone, a font with its colour,
// size and face, and any element's style declarations.
Look within(const Look& around, const Element& element);

// A style attribute's declarations on top of `look`; what they say of anything else is left out.
void addDeclarations(Look& look, std::u32string_view style);

// A colour as "#rrggbb": from its name, "#rgb", "#rrggbb" or "rgb(r, g, b)"; empty for none.
Text colourOf(std::u32string_view value);

// A piece of a cell's text with its look; line breaks as LF.
struct TextPiece {
  std::u16string text;
  Look look = {};
  bool operator==(const TextPiece&) const = default;
};

// The pieces as markup of the page: next pieces that look alike as one, each look in its elements
// in the same order, so that a page read and written again comes out the same.
void appendPieces(Text& out, const std::vector<TextPiece>& pieces, TextCodec& codec);

}  // namespace pricelist
