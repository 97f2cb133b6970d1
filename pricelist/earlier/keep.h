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

// Makes sure that the copy the build is about to name is still there, holding the earlier page:
// another instance, or the user, may have removed it meanwhile. The build still has the bytes it
// read, and a copy gone is made again; what is said of the copy then names the new one.
void confirmCopy(Platform& platform, const EarlierPage& page, Replacing& replacing);

// Keeps what the write took off the page's name in the replace's last moment (Written::displaced):
// a save that came after the last check, or an empty page another program may still be saving
// into, moved as it is into the kept pages' folder, or where that cannot be, beside the page
// under a name of its own. What to tell the seller of it. A page the program wrote as it is
// (another instance's, built that moment) holds nothing to keep, and goes without a word.
Text keepDisplaced(Platform& platform, const WorkSheet& sheet, const EarlierPage& page, const Text& displaced);

}  // namespace pricelist
