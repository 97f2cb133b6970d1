// The copy of the earlier page kept in the sub-folder 报价单备份, byte for byte, before anything
// is replaced: made whole under a name that says when, and not made twice of the same bytes; and
// what the replace took off the page's name, kept there the same way.
#pragma once

#include <optional>

#include "pricelist/earlier/replacing.h"
#include "pricelist/platform.h"
#include "pricelist/text.h"

namespace pricelist {

struct KeptCopy {
  std::optional<Text> path;  // nothing when it could not be made
  FolderMade folder = FolderMade::failed;
  bool already = false;  // not made now: the newest copy there holds the same bytes
};

// The earlier page, byte for byte, in the kept pages' folder under a name that says when. A
// folder made for it that then stays empty goes again.
KeptCopy keepCopy(Platform& platform, const Text& pictureFolder, const Text& bytes);

// The file `path` moved as it is into the kept pages' folder under a name that says when, or
// where that cannot be, into the picture folder under such a name: where it is now, or nothing
// when it could not be moved.
std::optional<Text> keepAsCopy(Platform& platform, const Text& pictureFolder, const Text& path);

}  // namespace pricelist
