#include "pricelist/replace.h"

#include <gtest/gtest.h>

#include <random>

using namespace pricelist;

namespace {

TEST(Replace, PairsWorkOnTheResultOfThePairsBefore) {
  struct Case {
    std::string_view text;
    std::vector<Replacement> pairs;
    std::string_view result;
  } cases[] = {
      {"x", {{"x", "y"}, {"y", "z"}}, "z"},
      {"x", {{"y", "z"}, {"x", "y"}}, "y"},
      {"ABC", {{"abc", "x"}}, "ABC"},
      {"aaa", {{"a", "aa"}}, "aaaaaa"},
      {"aaa", {{"aa", "b"}}, "ba"},
      {"abc", {{"", "x"}, {"", ""}}, "abc"},
      {"abc", {}, "abc"},
      {"P1_ P2_ P10_", {{"P1_", "a"}, {"P2_", "b"}, {"P10_", "c"}}, "a b c"},
      // A name holding a later row's placeholder gets it replaced too; an earlier row's stays.
      {"<P1_><P2_>", {{"P1_", "x P2_"}, {"P2_", "y"}}, "<x y><y>"},
      {"<P1_><P2_>", {{"P1_", "x"}, {"P2_", "P1_"}}, "<x><P1_>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(replaceInOrder(c.text, c.pairs), c.result) << c.text;
    EXPECT_EQ(replacePairs(c.text, c.pairs), c.result) << c.text;
  }
}

// The pairs of a build: placeholder k replaced by the k-th file's name.
std::vector<Text> placeholders(std::size_t n) {
  std::vector<Text> out;
  for (std::size_t k = 1; k <= n; ++k) out.push_back("方形图片标注" + std::to_string(k) + "_");
  return out;
}

TEST(Replace, OrdinaryBuildsTakeTheOnePassWay) {
  std::vector<Text> names = {"1.jpg", "图片.jpg", "a&amp;b c.png", "产品 (2).jpeg", "注意.jpg", "方形.jpg",
                             "标注.gif", "x_", "11.jpg", "&#x1F600;.png", "%25%23.jpg", "甲乙丙"};
  std::vector<Text> finds = placeholders(names.size());
  Text page = "<head>方形图片标注</head>";
  std::vector<Replacement> pairs;
  for (std::size_t i = 0; i < names.size(); ++i) {
    page += "<img src=\"" + finds[i] + "\" width=\"100\"  />";
    pairs.push_back({finds[i], names[i]});
  }
  pairs.push_back({"", ""});  // the empty row a final CR LF can leave
  std::optional<Text> fast = replaceAtOnce(page, pairs);
  ASSERT_TRUE(fast.has_value());
  EXPECT_EQ(*fast, replaceInOrder(page, pairs));
}

TEST(Replace, OnePassDeclinesWhereItWouldGoWrong) {
  struct Case {
    std::string_view text;
    std::vector<Replacement> pairs;
  } cases[] = {
      {"<P1_>", {{"P1_", "P2_"}, {"P2_", "y"}}},         // a replacement holds a later find text
      {"<P1_>", {{"P1", "c"}, {"P1_", "a"}}},            // one find text begins another
      {"<P1_P2_>", {{"P2_", "_"}, {"P1_", "P"}, {"PP", "z"}}},  // a replacement ends in a stem's start
      // What the fuzz target finds in seconds without the checks at the splices: a removal
      // joins the text on either side into a find text again, which the repeated pair then
      // finds, or which completes a stem left unmatched just before.
      {"方形图片标注方形图片标注\xFF\xFF", {{"方形图片标注\xFF", ""}, {"方形图片标注\xFF", ""}}},
      {"aa\xFF\x08", {{"a\xFF", ""}, {"a\x08", ""}}},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(replaceAtOnce(c.text, c.pairs).has_value()) << c.text;
    EXPECT_EQ(replacePairs(c.text, c.pairs), replaceInOrder(c.text, c.pairs)) << c.text;
  }
}

// Random texts and pairs from a small alphabet of placeholder fragments, so find texts overlap,
// nest, repeat, hold each other and appear inside replacements and across their edges.
TEST(Replace, OnePassAgreesWithTheReferenceOnRandomCases) {
  std::mt19937 random(20261221);
  const std::vector<std::string> fragments = {"方形", "图片", "标注", "1", "2", "10", "_", "\"", "a", "\xB7", "\xBD",
                                              "方形图片标注", "方形图片标注1_", "方形图片标注2_", "方形图片标注10_"};
  auto piece = [&](int maxParts) {
    std::string s;
    int parts = std::uniform_int_distribution<int>(0, maxParts)(random);
    for (int i = 0; i < parts; ++i) s += fragments[random() % fragments.size()];
    return s;
  };
  int taken = 0;
  for (int round = 0; round < 20000; ++round) {
    std::vector<std::string> storage;
    std::size_t n = random() % 6;
    bool placeholderLike = random() % 2;
    for (std::size_t i = 0; i < n; ++i) {
      storage.push_back(placeholderLike ? "方形图片标注" + std::to_string(random() % 12) + "_" : piece(3));
      storage.push_back(piece(2));
    }
    std::vector<Replacement> pairs;
    for (std::size_t i = 0; i < n; ++i) pairs.push_back({storage[2 * i], storage[2 * i + 1]});
    std::string text = piece(12);
    std::optional<Text> fast = replaceAtOnce(text, pairs);
    if (fast) {
      ++taken;
      ASSERT_EQ(*fast, replaceInOrder(text, pairs)) << "text " << text << " pairs " << n;
    }
  }
  EXPECT_GT(taken, 1000);  // the comparison means something only if the one-pass way ran
}

}  // namespace
