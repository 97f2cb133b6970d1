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
  std::size_t kept = 0, filled = 0, added = 0, leftOut = 0, notCarried = 0;
  std::size_t footerSize = 0;
  bool own = false;  // the page is the program's own, texts carried into it
  EarlierRows earlier;
};

}  // namespace pricelist
