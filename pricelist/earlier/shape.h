// What the new page looks like, read from the templates: where the cells of a row and of the
// header row stand in them, and where a cell added goes. The texts carried go into those places.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pricelist/codec.h"
#include "pricelist/text.h"
#include "pricelist/worksheet.h"

namespace pricelist {

// Where a text cell of a generated row stands in one of the row's two templates.
struct TextCellPlace {
  bool inHead;             // the row head template, else the row tail template
  std::size_t begin, end;  // the cell's content, in bytes of that template
  std::size_t column;      // among the row's cells
};

// A place in one of the row's two templates.
struct TemplatePlace {
  bool inHead;
  std::size_t at;
};

// What a row of the page looks like, as the templates make it.
struct RowShape {
  std::size_t cells = 0;
  std::size_t picture = 0;            // the cell that shows the picture
  std::vector<TextCellPlace> texts;  // the other cells, in order
  std::vector<TemplatePlace> after;  // per cell: where a cell added behind it goes
  TemplatePlace first{true, 0};       // where a cell added before all goes
  std::size_t pictureEnd = 0;        // in the tail: right after the picture
};

// The header row the header template ends with: its cells' names and places.
struct HeaderShape {
  std::vector<Text> names;  // one per cell of a row, or none
  std::vector<std::pair<std::size_t, std::size_t>> contents;  // per cell: where its content begins and ends
  std::vector<std::size_t> after;     // per cell: where a cell added behind it goes
  std::size_t first = 0;              // where a cell added before all goes
  std::size_t rowBegin = 0, tableBegin = 0;
  std::optional<std::size_t> footerTableEnd;  // in the footer template: behind the table
  bool found = false;
};

// The cells of a row made from the templates: nothing when they do not make one row with one
// picture whose source is the name, and text cells that lie wholly in one template.
std::optional<RowShape> rowShape(const WorkSheet& sheet);
HeaderShape headerShape(const WorkSheet& sheet, const RowShape& shape, TextCodec& codec);

}  // namespace pricelist
