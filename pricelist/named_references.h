// The named character references of HTML 4: the page is written with them, and the pages word
// processors save are read with them.
#pragma once

#include <optional>
#include <string_view>

namespace pricelist {

struct NamedReference {
  std::string_view name;
  char32_t code;
  bool legacy;  // also recognised without its semicolon, as old pages write it
};

// The reference of that name, case counting; nothing when HTML 4 (or "apos") has none.
const NamedReference* namedReference(std::string_view name);

// The name HTML 4 gives the character, for a reference such as "&yen;", or nothing.
std::optional<std::string_view> referenceName(char32_t code);

}  // namespace pricelist
