// The texts the compiler makes GBK, against code page 936 as glibc's converter has it.
#include <gtest/gtest.h>

#include "pricelist/earlier/characters.h"
#include "tests/gbk_literal_cases.h"
#include "tests/native/gbk_posix.h"

namespace {

using gbk_literal_cases::hex;
using namespace pricelist::literals;

TEST(GbkLiterals, EveryCharacterOfTheTableIsWrittenAndReadSoByTheCodec) {
  testing_support::GbkPlatform codec;
  for (std::uint32_t entry : pricelist::gb2312::table) {
    const char16_t character = static_cast<char16_t>(entry >> 16);
    const std::string pair{static_cast<char>(entry >> 8 & 0xFF), static_cast<char>(entry & 0xFF)};
    bool lossless = false;
    EXPECT_EQ(hex(codec.toGbk(std::u16string_view(&character, 1), lossless)), hex(pair)) << std::hex << entry;
    EXPECT_TRUE(lossless) << std::hex << entry;
    EXPECT_EQ(codec.fromGbk(pair), std::u16string(1, character)) << std::hex << entry;
  }
}

TEST(GbkLiterals, AreTheBytesTheCodecGives) {
  testing_support::GbkPlatform codec;
  for (const gbk_literal_cases::Case& c : gbk_literal_cases::cases) {
    std::string_view utf8(reinterpret_cast<const char*>(c.text.data()), c.text.size());
    std::optional<std::u16string> characters = pricelist::validUtf8(utf8);
    ASSERT_TRUE(characters) << utf8;
    bool lossless = false;
    EXPECT_EQ(hex(codec.toGbk(*characters, lossless)), hex(c.bytes)) << utf8;
    EXPECT_TRUE(lossless) << utf8;
    EXPECT_EQ(hex(c.made), hex(c.bytes)) << utf8;
    EXPECT_EQ(c.made.data()[c.made.size()], '\0') << utf8;
  }
}

#if !defined(__clang__)
// g++ builds with GBK for its execution character set: a narrow literal there is what the program
// held before its texts were made so, and what they still are where they are not.
TEST(GbkLiterals, AreWhatTheExecutionCharacterSetMade) {
  EXPECT_EQ(u8"报价单备份"_gbk, "报价单备份");
  EXPECT_EQ(pricelist::placeholderStem, "方形图片标注");
}
#endif

}  // namespace
