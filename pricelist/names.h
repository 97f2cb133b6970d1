// How a file's name goes into the page.
#pragma once

#include <optional>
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

// A file is put in place from a copy written beside it first, named after the file, the process
// that writes it and its attempt: "报价单.html.1234-0.tmp". The listing never takes one for a
// picture, and a later write clears away those that a killed process left behind.
std::u16string temporaryName(std::u16string_view file, unsigned long process, unsigned attempt);
// The process that wrote `name`, when it is such a copy of `file`; names compared as Windows
// compares them.
std::optional<unsigned long> temporaryOwner(std::u16string_view name, std::u16string_view file);
// Whether the name is that of the file that a replace under Wine (ReplaceFileW) moves the earlier
// file to for a moment: "rf", up to four hexadecimal digits, ".tmp", as GetTempFileNameW makes it.
bool isReplaceTemporary(std::u16string_view name);
// Whether the name is one of the page's own copies, or a replace's file of the moment.
bool isPageTemporary(std::u16string_view name);

}  // namespace pricelist
