// A picture's name in its image-source form: only safe bytes and GB2312 characters remain raw, and
// no space at either end.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "../native/gbk_posix.h"
#include "pricelist/names.h"
#include "pricelist/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::u16string name;
  for (std::size_t i = 0; i + 1 < size; i += 2) name += static_cast<char16_t>(data[i] | data[i + 1] << 8);
  testing_support::GbkPlatform platform;
  std::string source = pricelist::sourceForm(name, platform);
  // A browser strips spaces at either end of an address.
  if (!source.empty() && (source.front() == ' ' || source.back() == ' ')) std::abort();
  for (std::size_t i = 0; i < source.size();) {
    unsigned char b = static_cast<unsigned char>(source[i]);
    if (b == '%' && source.compare(i, 3, "%25") != 0 && source.compare(i, 3, "%23") != 0 &&
        source.compare(i, 3, "%20") != 0)
      std::abort();
    if (b == '#' && (i < 1 || source.compare(i - 1, 3, "&#x") != 0)) std::abort();
    if (b == '&' && source.compare(i, 5, "&amp;") != 0 && source.compare(i, 3, "&#x") != 0) {
      // A character's HTML 4 name: letters and digits, then the semicolon.
      std::size_t end = source.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", i + 1);
      if (end == i + 1 || end == std::string::npos || source[end] != ';') std::abort();
    }
    if (b >= 0x80) {
      if (i + 1 >= source.size() || !pricelist::isGb2312(b, static_cast<unsigned char>(source[i + 1]))) std::abort();
      i += 2;
    } else {
      ++i;
    }
  }
  // A whole name comes out as its characters do one by one, each in a name of its own, but for
  // the spaces at its ends; most names are taken as their GBK bytes at once, the rest character
  // by character, and both ways must agree.
  std::size_t lead = std::min(name.find_first_not_of(u' '), name.size());
  std::size_t tail = name.find_last_not_of(u' ') + 1;
  std::string byCharacter;
  for (std::size_t i = 0; i < name.size();) {
    std::size_t units = pricelist::characterAt(name, i).units;
    if (name[i] == u' ')
      byCharacter += i < lead || i >= tail ? "%20" : " ";
    else
      byCharacter += pricelist::sourceForm(std::u16string_view(name).substr(i, units), platform);
    i += units;
  }
  if (byCharacter != source) std::abort();
  pricelist::baseName(source);
  return 0;
}
