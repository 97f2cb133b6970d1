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
    // The page is empty now but was not before: another program is saving it. Read it again
    // after a pause, and ask again.
    readAgainLater,
  };
  Next next = Next::leave;
  Text copyReport;  // what to say of the copy, after the completion message
  Text report;      // what to say after that
  // The page to write in place of the code text: the code text with the earlier page's names
  // and prices brought over. It goes into the code text once it is written.
  std::optional<Text> page;
  Text copy;  // the copy of the earlier page, made for it or already there, if any
};

// The page as the build read it.
struct EarlierPage {
  Text path;             // the page's path, as the build writes it
  Text folder;           // the picture folder as the user reads it, ending in one backslash
  FileContent content;
  bool changed = false;  // read again: it had changed since it was read before
  Text keptBefore;       // a copy of it as it was before that change, if one was made
  Text lastContent;      // what a reading before this one found in it, when that was not empty
  bool paused = false;   // read again after a pause: it was found empty then
};

}  // namespace pricelist
