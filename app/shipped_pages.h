// The pages that come inside the program: the tutorial with its pictures and the page about the
// program. A link opens one of them when the build gave it no web address, so every link works
// offline and none leads to an address that does not exist.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace app {

enum class ShippedPage { tutorial, about };

// Puts the page's files into a folder of their own in the user's temporary folder, writing only
// those that are missing or differ from the program's copy, and gives the page's path; nothing
// when a file could not be written (or `module` holds no such page).
std::optional<std::wstring> unpackShippedPage(ShippedPage page, HMODULE module);

}  // namespace app
