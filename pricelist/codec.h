// The conversions between the characters of Windows (UTF-16) and the code pages the pages come
// in, which are the operating system's: the platform provides them.
#pragma once

#include <string>
#include <string_view>

#include "pricelist/text.h"

namespace pricelist {

struct TextCodec {
  virtual ~TextCodec() = default;
  // The GBK bytes of a name; `lossless` is false when GBK lacks one of its characters.
  virtual Text toGbk(std::u16string_view name, bool& lossless) = 0;
  // The same, onto the end of `gbk`: a page made of many names needs no text of its own for each.
  virtual void appendGbk(Text& gbk, std::u16string_view name, bool& lossless) { gbk += toGbk(name, lossless); }
  // The characters of GBK bytes, as code page 936 reads them.
  virtual std::u16string fromGbk(std::string_view bytes) = 0;
  // The characters of GB18030 bytes, as code page 54936 reads them.
  virtual std::u16string fromGb18030(std::string_view bytes) = 0;
};

}  // namespace pricelist
