// Carrying what was filled in into the new page: each kept row's texts into the cells of its
// row, added columns, rows without a picture, and the text above and below the table, in the
// places the templates have for them.
#pragma once

#include <string_view>

#include "pricelist/codec.h"
#include "pricelist/earlier/plan.h"
#include "pricelist/text.h"
#include "pricelist/worksheet.h"

namespace pricelist {

// The code text `page` with the planned texts carried into it.
Text carriedPage(std::string_view page, const Plan& p, TextCodec& codec);

// Whether the earlier page is what keeping writes over its own pictures, in its own order: the
// program's page with texts carried into it, which nobody changed since.
enum class Own {
  no,
  yes,
  asItIs,  // and the new page shows the same pictures in the same order: it is the earlier page
};
Own isOwnPage(const Text& earlier, const Plan& p, const WorkSheet& sheet, TextCodec& codec);

}  // namespace pricelist
