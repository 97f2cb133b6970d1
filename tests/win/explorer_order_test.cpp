// Explorer's order, made quickly, against a plain sort with StrCmpLogicalW.
#include "app/explorer_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <random>
#include <string>
#include <vector>

#include "tests/win/text_support.h"

namespace {

using testing_support::explorerSorted;

// Copies unit by unit, which keeps the text intact because wchar_t is a 16-bit UTF-16 unit on
// Windows.
std::u16string u16(const std::wstring& w) { return std::u16string(w.begin(), w.end()); }

// Names a folder holds, and names where a careless key goes wrong: leading zeros, long digit
// runs, case, accents, punctuation before and after digits, Chinese.
std::vector<std::u16string> tricky() {
  const wchar_t* names[] = {
      L"1", L"2", L"10", L"01", L"001", L"0", L"007.jpg", L"7.jpg", L"a1", L"a01", L"a1b", L"a", L"A", L"b", L"B",
      L"a-b", L"ab", L"a_b", L"a b", L"a.b", L"a'b", L"x2147483648", L"x2147483647", L"x4294967296", L"x0",
      L"x99999999999999999999999", L"é", L"e", L"É", L"éa", L"eb", L"ß", L"ss", L"１２", L"12", L"file(1)",
      L"file (1)", L"file_1", L"file-1", L"file1", L"中文1", L"中文10", L"中文2", L"产品 1", L"产品-1",
      L"DSC 123 (1).JPG", L"DSC 123 (10).JPG", L"DSC 123 (2).JPG", L"IMG_20240101_00123.jpg",
      L"IMG_20240101_123.jpg", L"co-op", L"coop", L"Co-op", L"#1", L"(1)", L"_a", L" a", L"v1.2.10", L"v1.2.9",
      // Names the same up to a run of digits, with what stands around the run in each way.
      L"x１2", L"x１10", L"2１", L"10１", L"v1.5", L"v1.10", L"a,5", L"a,10", L"n-5", L"n-10", L"a02", L"a010",
      L"x123456789", L"x1234567890", L"x999999999", L"1.jpg", L"10.jpg", L"1.5", L"1.10", L"商品9", L"商品10",
      L"ａ9", L"ａ10", L"9ａ", L"10ａ", L"9.", L"10.", L"9.ａ", L"10.ａ",
  };
  std::vector<std::u16string> out;
  for (const wchar_t* name : names) out.push_back(u16(name));
  return out;
}

// Draws n names from eight patterns and numbers 0 to 4999, so 7 gives 007.jpg from one pattern and
// SKU-7-RED.jpg from another. Repeated draws are dropped, so the result can hold fewer than n
// names.
std::vector<std::u16string> folderLike(std::size_t n) {
  // The fixed seed gives the same names on every run, so a failure can be repeated.
  std::mt19937 random(7);
  const wchar_t* stems[] = {L"IMG_2024%04u.jpg", L"产品图片%u.png", L"DSC %u (1).JPG", L"夏季新款 连衣裙-%u.jpeg",
                            L"%03u.jpg", L"Photo%u_v2.png", L"截图 2024-%u.png", L"SKU-%u-RED.jpg"};
  std::vector<std::u16string> out;
  for (std::size_t i = 0; i < n; ++i) {
    wchar_t name[64];
    swprintf(name, 64, stems[random() % 8], static_cast<unsigned>(random() % 5000));
    out.push_back(u16(name));
  }
  // unique only drops neighbours that are equal, so the names are sorted first; the shuffle
  // afterwards undoes that order so that the test does not start from sorted input.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  std::shuffle(out.begin(), out.end(), random);
  return out;
}

TEST(ExplorerOrder, IsStrCmpLogicalWsOrder) {
  // Each list is a copy, since the sort works in place and the expected order must be taken before
  // it.
  for (std::vector<std::u16string> names : {tricky(), folderLike(3000)}) {
    std::vector<std::u16string> expected = explorerSorted(names);
    app::sortAsExplorer(names);
    EXPECT_EQ(names, expected);
    // The same names from the opposite starting order must end alike, so the result may not depend
    // on how the input was arranged.
    std::reverse(names.begin(), names.end());
    app::sortAsExplorer(names);
    EXPECT_EQ(names, expected);
  }
  // However wrong the first guess, the names end in the same order.
  std::mt19937 random(11);
  for (std::vector<std::u16string> names : {tricky(), folderLike(3000)}) {
    std::vector<std::u16string> expected = explorerSorted(names);
    std::vector<std::uint32_t> guess(names.size());
    // A guess is a permutation of indices into names, with each index present once.
    for (std::size_t i = 0; i < guess.size(); ++i) guess[i] = static_cast<std::uint32_t>(i);
    std::vector<std::uint32_t> nearlyRight = guess;
    // Plain code unit order is right for many names but puts 中文10 before 中文2, since '1' is less
    // than '2', where the logical order has 2 first.
    std::sort(nearlyRight.begin(), nearlyRight.end(), [&](std::uint32_t a, std::uint32_t b) { return names[a] < names[b]; });
    std::shuffle(guess.begin(), guess.end(), random);
    for (const auto& start : {guess, nearlyRight}) {
      // Both guesses index the unsorted names, so each run needs a fresh copy.
      std::vector<std::u16string> sorted = names;
      app::sortAsExplorerFrom(sorted, start);
      EXPECT_EQ(sorted, expected);
    }
  }
  std::vector<std::u16string> none;
  app::sortAsExplorer(none);
  EXPECT_TRUE(none.empty());
}

// Two names, guessed in either order: whatever tells their order, the call or the names
// themselves, it is StrCmpLogicalW's.
TEST(ExplorerOrder, EveryPairFromEitherGuess) {
  std::vector<std::u16string> all = tricky();
  for (const std::u16string& a : all)
    for (const std::u16string& b : all) {
      if (a == b) continue;
      std::vector<std::u16string> pair{a, b};
      app::sortAsExplorerFrom(pair, {0, 1});
      ASSERT_EQ(pair, explorerSorted(std::vector<std::u16string>{a, b}));
    }
}

}  // namespace
