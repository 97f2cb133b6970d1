// How a file's name goes into the page.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pricelist/platform.h"

namespace pricelist {

// The name as the image source attribute needs it: "&" as "&amp;", "%" as "%25", "#" as "%23",
// and a character outside GB2312, the page's declared character set, as "&#x...;". Everything
// else is copied as it is.
Text sourceForm(std::u16string_view name, Platform& platform);

// Text typed into a cell as the page holds it: "&", "<" and ">" as references, U+00A0 as
// "&nbsp;", controls other than the tab left out, and characters outside GB2312 as "&#x...;".
Text textForm(std::u16string_view text, Platform& platform);

// Whether a character can stand in the page's text: XHTML allows no control but the tab and
// the line break.
bool isTextCharacter(char32_t code);

// The form of some characters in the page, or nothing for the GBK bytes of the character.
using Escape = std::optional<std::string_view> (*)(char32_t code);
// The text in the page's bytes: each character as `escape` gives it, else its GBK bytes when
// it is in GB2312, else as "&#x...;".
Text pageForm(std::u16string_view text, Platform& platform, Escape escape);

// Whether the name is the page's own, compared as Windows compares file names.
bool isPageName(std::u16string_view name);

}  // namespace pricelist
