// The earlier page as the build read it, and what becomes of it: what the build and the keeping
// of what was filled in hand each other.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pricelist/platform.h"
#include "pricelist/text.h"

namespace pricelist {

// Name of the sub-folder of the picture folder that keeps earlier pages.
inline constexpr std::string_view keptPagesFolder = "报价单备份";

struct Replacing {
  enum class Next {
    leave,      // the earlier page stays as it is and the build ends here
    replace,
    readAgain,  // the page changed while the user was asked about it: read it and ask again
  };
  Next next = Next::leave;
  Text report;              // what to say after the completion message
  // The page to write in place of the code text: the code text with the earlier page's names
  // and prices brought over. It goes into the code text once it is written.
  std::optional<Text> page;
  Text copy;                // the copy of the earlier page made for it, if any
  bool madeFolder = false;  // the kept pages' folder was made for that copy
};

// The page as the build read it.
struct EarlierPage {
  Text path;             // the page's path, as the build writes it
  Text folder;           // the picture folder as the user reads it, ending in one backslash
  FileContent content;
  bool changed = false;  // read again: it had changed since it was read before
  Text keptBefore;       // a copy of it as it was before that change, if one was made
};

}  // namespace pricelist
