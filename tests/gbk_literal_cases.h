// Texts the compiler makes GBK (pricelist/gbk_literals.h), each beside the bytes code page 936
// gives it, spelled in escapes, which no compiler converts. Every compiler that includes this
// file checks that it makes these bytes: g++ for the native tests, mingw-w64's for the program
// and the Win32 tests, clang for the fuzz targets (tests/fuzz/gbk_literals.cpp). The native and
// the Win32 tests check that the bytes are the codec's.
#pragma once

#include <cstdio>
#include <string>
#include <string>
#include <string_view>
#include <type_traits>

#include "pricelist/gbk_literals.h"
#include "pricelist/gbk_text.h"
#include "pricelist/page.h"

namespace gbk_literal_cases {

struct Case {
  std::u8string_view text;  // as the source has it
  std::string_view made;    // as the compiler made it
  std::string_view bytes;   // as code page 936 writes it
};

template <pricelist::gbk_literal::Utf8 S>
constexpr Case made(std::string_view bytes) {
  return {{S.units, S.size}, pricelist::operator""_gbk<S>(), bytes};
}

inline constexpr Case cases[] = {
    made<u8"">(""),
    made<u8"<td width=\"42\">\r\n\t&nbsp;</td>">("<td width=\"42\">\r\n\t&nbsp;</td>"),
    made<u8"报价单备份">("\xB1\xA8\xBC\xDB\xB5\xA5\xB1\xB8\xB7\xDD"),
    made<u8"“选择图片文件夹”，（）：；、。…">("\xA1\xB0\xD1\xA1\xD4\xF1\xCD\xBC\xC6\xAC\xCE\xC4\xBC\xFE\xBC\xD0\xA1\xB1"
                                           "\xA3\xAC\xA3\xA8\xA3\xA9\xA3\xBA\xA3\xBB\xA1\xA2\xA1\xA3\xA1\xAD"),
    // The two cells code page 936 reads otherwise than GB2312 does (U+30FB, U+2015 there).
    made<u8"·—">("\xA1\xA4\xA1\xAA"),
    // The first character of the table and the last, full-width letters and digits.
    made<u8"¤￥ＡＢ１％">("\xA1\xE8\xA3\xA4\xA3\xC1\xA3\xC2\xA3\xB1\xA3\xA5"),
    made<u8"αΩЯяぁアヶ─╋">("\xA6\xC1\xA6\xB8\xA7\xC1\xA7\xF1\xA4\xA1\xA5\xA2\xA5\xF6\xA9\xA4\xA9\xEF"),
    made<u8"A方B">("A\xB7\xBD" "B"),
};

constexpr bool everyCaseMadeSo() {
  for (const Case& c : cases)
    if (c.made != c.bytes) return false;
  return true;
}
static_assert(everyCaseMadeSo(), "this compiler makes other bytes of a text than code page 936 gives");

// A text of the core made so: the page's placeholders.
static_assert(pricelist::placeholderStem == "\xB7\xBD\xD0\xCE\xCD\xBC\xC6\xAC\xB1\xEA\xD7\xA2");

// Bytes in hexadecimal, for what a failed comparison prints.
inline std::string hex(std::string_view bytes) {
  std::string out;
  for (char b : bytes) {
    char two[3];
    std::snprintf(two, sizeof two, "%02X", static_cast<unsigned char>(b));
    out += two;
  }
  return out;
}

// GBK text is a type of its own: bytes become it, and it gives them, only when asked.
static_assert(!std::is_convertible_v<std::string_view, pricelist::GbkView>);
static_assert(!std::is_convertible_v<std::string, pricelist::GbkView>);
static_assert(!std::is_convertible_v<const char*, pricelist::GbkView>);
static_assert(!std::is_convertible_v<pricelist::GbkView, std::string_view>);
static_assert(!std::is_convertible_v<pricelist::GbkView, std::string>);
static_assert(pricelist::GbkView{pricelist::operator""_gbk<u8"报价单备份">()}.bytes() == "\xB1\xA8\xBC\xDB\xB5\xA5\xB1\xB8\xB7\xDD");

}  // namespace gbk_literal_cases
