// How a file's name goes into the page.
#pragma once

#include <string>
#include <string_view>

#include "pricelist/platform.h"

namespace pricelist {

// The name as the image source attribute needs it: "&" as "&amp;", "%" as "%25", "#" as "%23",
// a space at the beginning or the end as "%20", and a character outside GB2312, the page's
// declared character set, as "&#x...;". Everything else is copied as it is.
Text sourceForm(std::u16string_view name, Platform& platform);

// Whether the name is the page's own, compared as Windows compares file names.
bool isPageName(std::u16string_view name);

}  // namespace pricelist
