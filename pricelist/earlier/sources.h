// The file a picture of the earlier page shows: what its image source points to.
#pragma once

#include <string>
#include <string_view>

#include "pricelist/codec.h"

namespace pricelist {

// Where an image source points, relative to the page in `folder`.
struct SourceTarget {
  enum Kind { file, elsewhere } kind = elsewhere;
  std::u16string name;  // a file of the page's folder; for elsewhere, the source as decoded
};
// Undoes what the program and word processors write into an image source: character references,
// percent-encoding (UTF-8, or GBK when that is not valid UTF-8), a file: URL, backslashes, "./",
// and a folder part that is the page's own folder.
SourceTarget sourceTarget(std::u32string_view source, std::u16string_view folder, TextCodec& codec);
// The same, for a source in UTF-16.
SourceTarget sourceTarget(std::u16string source, std::u16string_view folder, TextCodec& codec);

}  // namespace pricelist
