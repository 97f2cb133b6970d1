// A build that would replace a page someone changed: the question what to do with it, the copy
// of it that is kept, and the names and prices it brings over into the new page.
#pragma once

#include "pricelist/earlier/replacing.h"
#include "pricelist/platform.h"
#include "pricelist/worksheet.h"

namespace pricelist {

// Decides with the user what becomes of the earlier page, as read, before the code text replaces
// it. A page the program wrote as it is goes without a word. One that was changed is copied
// into the kept pages' folder first, provided it is still what was read; when the user keeps
// what was filled in, the page to write is the code text with the names and prices of the
// earlier rows, and the code text itself stays as it is.
Replacing prepareReplacement(Platform& platform, const WorkSheet& sheet, const Text& folderField, const EarlierPage& page);

}  // namespace pricelist
