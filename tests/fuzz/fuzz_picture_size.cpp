// The walk through a picture's header over any bytes: it ends after a few pieces, never asks for
// a piece behind the one it took, and a size it finds is one a row can be given.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "pricelist/picture_size.h"

using namespace pricelist;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view file(reinterpret_cast<const char*>(data), size);
  HeaderWalk walk;
  std::uint64_t last = 0;
  int pieces = 0;
  while (!walk.done()) {
    if (++pieces > 16 || walk.offset() < last || walk.size() == 0) std::abort();
    last = walk.offset();
    walk.take(walk.offset() < file.size() ? file.substr(walk.offset(), walk.size()) : std::string_view());
  }
  if (const std::optional<PictureSize>& found = walk.found()) {
    if (found->width == 0 || found->height == 0) std::abort();
    if (heightAt(999999, *found) == 0) std::abort();
  }
  return 0;
}
