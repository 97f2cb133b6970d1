// What keeping would bring over from the earlier page, row by row of the new page, or why it
// cannot: what keep.cpp plans, the page carried and the question are made of.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "pricelist/earlier/matching.h"
#include "pricelist/earlier/shape.h"
#include "pricelist/page.h"
#include "pricelist/text.h"

namespace pricelist {

// What keeping would bring over, or why it cannot; made by keep.cpp.
struct Plan {
  Text whyNot;  // empty when keeping is offered
  std::vector<Text> notes;  // what stays behind, and why
  std::vector<const Carried*> carried;  // per row of the new page, into earlier.pictures; null for none
  std::vector<std::optional<std::u16string>> names;  // per row of the new page: its file
  std::optional<RowShape> shape;
  HeaderShape header;
  std::vector<RowPlace> places;
  // The rows of the new page in the order they are written: those kept in the earlier page's
  // order, each of the others behind the row of the picture before it in the folder.
  std::vector<std::size_t> order;
  // Per row of the new page: its picture is one the earlier page shows outside the table (a shop's
  // QR code below the notes), where it stays, without a row of its own.
  std::vector<bool> outside;
  // kept: rows matched; added: blank rows added; uncarried: of them, those for pictures of rows
  // that could not be carried; leftOut: rows of pictures no longer in the folder.
  std::size_t kept = 0, filled = 0, added = 0, uncarried = 0, leftOut = 0, notCarried = 0;
  Look base;  // the size and face most of the page's texts have, which are no look of the seller's
  std::u16string folder;  // the picture folder, as the sources of the page name it
  std::size_t footerSize = 0;
  std::size_t widthAttributeSize = 0;  // of the width attribute text, which stands before each row's width
  bool own = false;  // the page is the program's own, texts carried into it
  EarlierRows earlier;
};

}  // namespace pricelist
