// The price list page as the program writes it.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "pricelist/gbk_literals.h"
#include "pricelist/worksheet.h"

namespace pricelist {

// Every placeholder begins with it; the row head template ends with it.
inline constexpr std::string_view placeholderStem = u8"方形图片标注"_gbk;

// A row gives its picture a height beside a width in pixels, when its size is known: the width
// attribute text, the width, this text, the height, then the row tail template.
inline constexpr std::string_view heightAttributeText = "\" height=\"";

// Where the pieces of one generated row stand in a page, as byte offsets.
struct RowPlace {
  std::size_t begin;      // the row head template (without its placeholder stem)
  std::size_t name;       // the picture's name
  std::size_t nameEnd;    // the width attribute text, then the width
  std::size_t height;     // the height attribute text and the height; the tail when there is none
  std::size_t tail;       // the row tail template
  std::size_t end;
};

// The rows of `page` when it is exactly a page the program writes with the sheet's templates:
// the header, generated rows with any picture names, any width and any heights or none, then
// the footer; nothing when it is not. A page that is not was changed by someone, who may have filled in names and
// prices.
std::optional<std::vector<RowPlace>> programRows(std::string_view page, const WorkSheet& sheet);
bool isPristinePage(std::string_view page, const WorkSheet& sheet);

// What every page the program writes with its initial templates begins with: the header up to
// its table (text carried over above the table goes behind it). A page that a build killed in the
// replace left under a name of no page is told by it.
std::string_view programsPageOpening();

// The row head template without the placeholder stem it ends with: what stands before the
// picture's name in the page.
std::string_view rowHeadBeforeName(const WorkSheet& sheet);

}  // namespace pricelist
