#include "pricelist/text.h"

#include <gtest/gtest.h>

using namespace pricelist;

namespace {

TEST(Text, SplitAtCrLf) {
  struct Case {
    std::string_view text;
    std::vector<std::string_view> pieces;
  } cases[] = {
      {"", {}},
      {"A\r\nB", {"A", "B"}},
      {"A\r\n\r\nB", {"A", "", "B"}},
      {"A\nB", {"A\nB"}},
      {"A\rB\n", {"A\rB\n"}},
      {"A\r\n", {"A"}},
      {"A\r\nB\r\n", {"A", "B"}},
      {"\r\n", {""}},
      {"\r\n\r\n", {"", ""}},
      {"\r\r\n\n", {"\r", "\n"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(splitCrLf(c.text), c.pieces) << c.text;
    EXPECT_EQ(crlfPieceCount(c.text, countCrLf(c.text)), c.pieces.size()) << c.text;
  }
}

TEST(Text, ReplaceAll) {
  struct Case {
    std::string_view text, find, with, result;
  } cases[] = {
      {"aaa", "a", "aa", "aaaaaa"}, {"aaa", "aa", "b", "ba"},   {"ABC abc", "abc", "x", "ABC x"},
      {"abc", "", "x", "abc"},      {"", "a", "b", ""},         {"xyx", "x", "", "y"},
      {"方形图片标注1_", "方形图片标注1_", "图.jpg", "图.jpg"},
  };
  for (const Case& c : cases) EXPECT_EQ(replaceAll(c.text, c.find, c.with), c.result) << c.text << " " << c.find;
}

TEST(Text, BaseNameEndsBeforeTheLastDot) {
  struct Case {
    std::string_view name, base;
  } cases[] = {
      {"a.b.jpg", "a.b"}, {"图片.jpg", "图片"}, {".jpg", ""}, {"noext", ""}, {"a.", "a"}, {"..x", "."},
  };
  for (const Case& c : cases) EXPECT_EQ(baseName(c.name), c.base) << c.name;
  EXPECT_EQ(baseName("图片.jpg").size(), 4u);
}

TEST(Text, Gb2312CellsAreTold) {
  struct Case {
    std::string_view character;
    bool inGb2312;
  } cases[] = {
      {"图", true},  {"啊", true}, {"齄", true}, {"，", true}, {"①", true}, {"Ａ", true}, {"ぁ", true},
      {"乗", false}, {"產", false}, {"ⅰ", false}, {"\xD7\xFA", false}, {"\xAA\xA1", false}, {"\xA2\xA1", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(isGb2312(static_cast<unsigned char>(c.character[0]), static_cast<unsigned char>(c.character[1])),
              c.inGb2312)
        << c.character;
}

TEST(Text, DecimalHasNoSignOrLeadingZeros) {
  EXPECT_EQ(decimal(0), "0");
  EXPECT_EQ(decimal(12), "12");
  EXPECT_EQ(decimal(100000), "100000");
}

// Where each character of a GBK text starts: the first byte of a pair decides only with the
// byte after it, and a byte at the end starts a character of its own.
TEST(Text, GbkCharacterWidths) {
  struct Case {
    std::string_view text;
    std::vector<std::size_t> widths;
  } cases[] = {
      {"", {}},
      {"a\\", {1, 1}},
      {"\x81\x5C", {2}},          // 乗: its trail byte is a backslash
      {"\x81\x40", {2}},          // the lowest trail byte
      {"\xFE\xFE", {2}},          // the highest lead and trail bytes
      {"\x81\x7F", {1, 1}},       // 0x7F is no trail byte
      {"\x81\x3F", {1, 1}},       // below 0x40 neither
      {"\x81\xFF", {1, 1}},
      {"\x80\x40", {1, 1}},       // 0x80 is a character of its own (the euro sign), no lead byte
      {"\xFF\x40", {1, 1}},
      {"\x81", {1}},              // the text ends after a lead byte
      {"a\xB0", {1, 1}},
      {"\x81\x81\x5C", {2, 1}},   // a lead byte can be a trail byte: the walk starts at the start
      {"\xB0\xA1\\", {2, 1}},     // 啊, then a real backslash
  };
  for (const Case& c : cases) {
    std::vector<std::size_t> widths;
    for (std::size_t at = 0; at < c.text.size(); at += widths.back()) widths.push_back(gbkCharacterWidth(c.text, at));
    EXPECT_EQ(widths, c.widths) << testing::PrintToString(std::string(c.text));
  }
}

TEST(Text, Utf16Characters) {
  struct Case {
    std::u16string_view text;
    std::vector<char32_t> characters;  // by characterAt
    std::u32string utf32;
  } cases[] = {
      {u"", {}, U""},
      {u"a杯", {'a', 0x676F}, U"a杯"},
      {u"\xD83D\xDE00", {0x1F600}, U"\U0001F600"},
      {u"\xD83D", {0xD83D}, U"\xFFFD"},                   // a high surrogate at the end
      {u"\xDE00\xD83D", {0xDE00, 0xD83D}, U"\xFFFD\xFFFD"},  // the halves the wrong way round
      {u"\xD83Dx", {0xD83D, 'x'}, U"\xFFFDx"},
  };
  for (const Case& c : cases) {
    std::vector<char32_t> characters;
    for (std::size_t at = 0; at < c.text.size();) {
      Utf16Character one = characterAt(c.text, at);
      characters.push_back(one.code);
      at += one.units;
    }
    EXPECT_EQ(characters, c.characters);
    EXPECT_EQ(toUtf32(c.text), c.utf32);
  }
  // Back again: what UTF-16 cannot hold becomes U+FFFD.
  EXPECT_EQ(toUtf16(U"a\U0001F600"), u"a\xD83D\xDE00");
  EXPECT_EQ(toUtf16(std::u32string{0xD800, 0x110000}), u"\xFFFD\xFFFD");
}

}  // namespace
