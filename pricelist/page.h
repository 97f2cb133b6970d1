// The price list page as the program writes it.
#pragma once

#include <string_view>

#include "pricelist/worksheet.h"

namespace pricelist {

// Every placeholder begins with it; the row head template ends with it.
inline constexpr std::string_view placeholderStem = "方形图片标注";

// Whether `page` is exactly a page the program writes with the sheet's templates: the header,
// generated rows with any picture names and any width, then the footer. A page that is not was
// changed by someone, who may have filled in names and prices.
bool isPristinePage(std::string_view page, const WorkSheet& sheet);

}  // namespace pricelist
