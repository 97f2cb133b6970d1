// The one-pass replacement against the pair-by-pair reference, wherever it claims to apply.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "pricelist/replace.h"

using namespace pricelist;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Texts separated by zero bytes: the text, then find and replacement texts in turn. A byte 1
  // stands for a placeholder stem, so inputs reach the cases builds have.
  std::vector<std::string> parts(1);
  for (std::size_t i = 0; i < size; ++i) {
    char c = static_cast<char>(data[i]);
    if (c == '\0') parts.emplace_back();
    else if (c == '\1') parts.back() += "方形图片标注";
    else parts.back() += c;
  }
  std::vector<Replacement> pairs;
  for (std::size_t i = 1; i + 1 < parts.size(); i += 2) pairs.push_back({parts[i], parts[i + 1]});
  if (auto fast = replaceAtOnce(parts[0], pairs); fast && *fast != replaceInOrder(parts[0], pairs)) std::abort();
  return 0;
}
