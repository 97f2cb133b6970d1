// The texts the compiler makes GBK, against code page 936 as this Windows has it.
#include <windows.h>

#include <gtest/gtest.h>

#include "app/gbk.h"
#include "tests/gbk_literal_cases.h"

namespace {

using gbk_literal_cases::hex;

// Measures first, then converts into a buffer of that size. Empty text returns early because
// MultiByteToWideChar fails on a zero length; malformed UTF-8 makes the measuring call return 0,
// so the result is empty too.
std::wstring fromUtf8(std::u8string_view text) {
  if (text.empty()) return {};
  const char* bytes = reinterpret_cast<const char*>(text.data());
  int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes, static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes, static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

TEST(GbkLiterals, EveryCharacterOfTheTableIsWrittenAndReadSoByTheCodec) {
  std::wstring all;
  std::string pairs;
  for (std::uint32_t entry : pricelist::gb2312::table) {
    // The high 16 bits hold the UTF-16 unit, the low 16 the two GBK bytes, lead byte first:
    // 0x554AB0A1 gives U+554A and B0 A1.
    all += static_cast<wchar_t>(entry >> 16);
    pairs += static_cast<char>(entry >> 8 & 0xFF);
    pairs += static_cast<char>(entry & 0xFF);
  }
  bool lossless = false;
  std::string written = app::toGbk(all, &lossless);
  EXPECT_TRUE(lossless);
  // Must stop the test on a mismatch: the loop finds character i at byte 2 * i, and substr throws
  // past the end.
  ASSERT_EQ(written.size(), pairs.size());
  for (std::size_t i = 0; i < all.size(); ++i)
    EXPECT_EQ(hex(written.substr(2 * i, 2)), hex(pairs.substr(2 * i, 2))) << std::hex << static_cast<unsigned>(all[i]);
  EXPECT_TRUE(app::toWide(pairs) == all);
}

TEST(GbkLiterals, AreTheBytesTheCodecGives) {
  for (const gbk_literal_cases::Case& c : gbk_literal_cases::cases) {
    bool lossless = false;
    EXPECT_EQ(hex(app::toGbk(fromUtf8(c.text), &lossless)), hex(c.bytes)) << hex(c.bytes);
    EXPECT_TRUE(lossless) << hex(c.bytes);
    // Checked apart from the codec, so a failure shows which of the two departs from the listed
    // bytes.
    EXPECT_EQ(hex(c.made), hex(c.bytes));
  }
}

}  // namespace
