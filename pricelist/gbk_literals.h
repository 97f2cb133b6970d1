// The program's texts in GBK, written readably in the UTF-8 of the source and made GBK by the
// compiler itself: the same bytes whatever compiler builds them, whatever its execution character
// set (clang, which builds the fuzz targets, has none but UTF-8):
//
//   constexpr std::string_view folder = u8"报价单备份"_gbk;
//
// The text is a view of bytes that last as long as the program, with a NUL after them (data() is
// a C string). Only GB2312's characters: the page says it is gb2312, and what the program writes
// into it must read back as written. A text with any other character, or bytes that are no
// UTF-8, does not compile; the compiler names the call of notInGb2312 or notUtf8 it refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "pricelist/gb2312_table.h"

namespace pricelist {
namespace gbk_literal {

// Never defined: a constant evaluation that reaches one of them fails, naming it.
void notUtf8();
void notInGb2312();

// A u8"" literal as the template argument of _gbk.
template <std::size_t N>
struct Utf8 {
  char8_t units[N];
  constexpr Utf8(const char8_t (&text)[N]) {
    for (std::size_t i = 0; i < N; ++i) units[i] = text[i];
  }
  static constexpr std::size_t size = N - 1;  // without the literal's NUL
};

struct Character {
  char32_t code;
  std::size_t units;
};

// The character that begins at `at`.
template <std::size_t N>
constexpr Character characterAt(const Utf8<N>& text, std::size_t at) {
  unsigned char b = text.units[at];
  if (b < 0x80) return {b, 1};
  std::size_t units = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
  if (units == 0 || at + units > text.size) notUtf8();
  char32_t code = b & (0x7F >> units);
  for (std::size_t i = 1; i < units; ++i) {
    unsigned char next = text.units[at + i];
    if ((next & 0xC0) != 0x80) notUtf8();
    code = code << 6 | (next & 0x3F);
  }
  return {code, units};
}

// A character's two bytes, lead byte first.
constexpr std::uint16_t gb2312Of(char32_t code) {
  std::size_t low = 0, high = sizeof gb2312::table / sizeof gb2312::table[0];
  while (low < high) {
    std::size_t middle = low + (high - low) / 2;
    char32_t there = gb2312::table[middle] >> 16;
    if (there == code) return static_cast<std::uint16_t>(gb2312::table[middle] & 0xFFFF);
    if (there < code) low = middle + 1;
    else high = middle;
  }
  notInGb2312();
  return 0;
}

template <Utf8 S>
constexpr std::size_t gbkSize() {
  std::size_t size = 0;
  for (std::size_t at = 0; at < S.size;) {
    Character c = characterAt(S, at);
    if (c.code >= 0x80) gb2312Of(c.code);
    size += c.code < 0x80 ? 1 : 2;
    at += c.units;
  }
  return size;
}

template <std::size_t M>
struct Bytes {
  char text[M + 1] = {};
};

template <Utf8 S>
constexpr Bytes<gbkSize<S>()> converted() {
  Bytes<gbkSize<S>()> out;
  std::size_t to = 0;
  for (std::size_t at = 0; at < S.size;) {
    Character c = characterAt(S, at);
    if (c.code < 0x80) {
      out.text[to++] = static_cast<char>(c.code);
    } else {
      std::uint16_t pair = gb2312Of(c.code);
      out.text[to++] = static_cast<char>(pair >> 8);
      out.text[to++] = static_cast<char>(pair & 0xFF);
    }
    at += c.units;
  }
  return out;
}

// One object for each text, however many files use it.
template <Utf8 S>
inline constexpr Bytes<gbkSize<S>()> bytes = converted<S>();

}  // namespace gbk_literal

inline namespace literals {

template <gbk_literal::Utf8 S>
consteval std::string_view operator""_gbk() {
  return {gbk_literal::bytes<S>.text, sizeof gbk_literal::bytes<S>.text - 1};
}

}  // namespace literals
}  // namespace pricelist
