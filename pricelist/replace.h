// Replacing find texts by their replacements, pair after pair, each pair working on the result of
// the pairs before it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pricelist/text.h"

namespace pricelist {

struct Replacement {
  std::string_view find;
  std::string_view with;
};

// The straightforward way: one pass over the whole text per pair.
Text replaceInOrder(std::string_view text, const std::vector<Replacement>& pairs);

// All pairs in one pass over the text, when a cheap check proves that this gives exactly what
// replaceInOrder gives; nothing when it cannot prove it.
std::optional<Text> replaceAtOnce(std::string_view text, const std::vector<Replacement>& pairs);

// replaceAtOnce where it applies, replaceInOrder otherwise.
Text replacePairs(std::string_view text, const std::vector<Replacement>& pairs);

}  // namespace pricelist
