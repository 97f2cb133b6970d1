// The size a picture shows at, read from its file's header.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "pricelist/platform.h"
#include "pricelist/text.h"

namespace pricelist {

struct PictureSize {
  std::uint32_t width, height;
  bool operator==(const PictureSize&) const = default;
};

// The walk through the header of a PNG, JPEG, GIF or BMP file to the picture's width and height
// in pixels, as browsers show it (a JPEG turned as its camera's orientation tag says), a piece of
// the file at a time: the pieces of many files can then be read side by side. The first piece
// holds the whole header of most files; a JPEG whose camera put much before its frame may need
// another piece or two.
class HeaderWalk {
 public:
  // The piece to take next, while the walk is not done.
  std::uint64_t offset() const { return offset_; }
  std::size_t size() const { return size_; }
  bool done() const { return done_; }
  // Once done: the size, or nothing for a file of another kind, and for one whose header is cut
  // short or says no size.
  const std::optional<PictureSize>& found() const { return found_; }
  // The piece asked for: fewer bytes where the file ends, none where it could not be read.
  void take(std::string_view piece);

 private:
  void walkJpeg(std::string_view piece);
  void finish(std::optional<PictureSize> size = std::nullopt);

  std::uint64_t offset_ = 0;
  std::size_t size_ = 65536;
  std::uint64_t marker_ = 0;  // in a JPEG: where the next segment begins
  bool jpeg_ = false, turned_ = false, done_ = false;
  int segments_ = 0, pieces_ = 0;
  std::optional<PictureSize> found_;
};

// The size of each picture among the files `names` of `folder` (a folder field's text), read
// side by side; nothing for a file that tells none.
std::vector<std::optional<PictureSize>> pictureSizes(Platform& platform, const Text& folder,
                                                     const std::vector<std::u16string>& names);

// The height that keeps the picture's proportions at `width` pixels, rounded, at least 1.
std::uint64_t heightAt(std::uint64_t width, PictureSize size);

}  // namespace pricelist
