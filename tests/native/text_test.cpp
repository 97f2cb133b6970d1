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

}  // namespace
