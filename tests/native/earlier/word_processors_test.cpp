// Pages in the markup Word and WPS write (tests/page/fixtures, written by hand after that markup:
// see the README there), built over again keeping what was filled in.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/native/pages.h"

using namespace pricelist;

namespace {

using namespace testing_support;

// Reads in binary mode, so the line ends and bytes outside ASCII reach the program as they are in
// the file. A file that cannot be opened gives an empty text and a recorded failure; ASSERT cannot
// be used, as it needs a function returning void.
Text fixture(const char* name) {
  std::ifstream in(std::string(PAGE_FIXTURES) + "/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  EXPECT_FALSE(bytes.str().empty()) << name;
  return bytes.str();
}

TEST(WordProcessorPages, KeepWhatWasFilledIn) {
  // Rows come in the order of the files passed to rebuild(), and the numbers go with their
  // pictures, which is why they read 1, blank, 4, 3.
  struct Case {
    const char* file;
    Text page;
  } cases[] = {
      {"word-linked-pictures.html",
       page({row("1", "1.jpg", "红色连衣裙", "99元"), row("&nbsp;", "2.jpg", "第一行<br />第二行", "&nbsp;"),
             row("4", "a&amp;b.jpg", "&nbsp;", "面议<br />(电话)"),
             row("3", "图 3.jpg", "A&amp;B&nbsp;\"&#x5586;", "10.5元")})},
      {"wps.html",
       page({row("1", "1.jpg", "茶杯&nbsp;&nbsp;青花", "￥15.00"), row("&nbsp;", "2.jpg", "碗<br />（大号）", "&nbsp;"),
             row("4", "a&amp;b.jpg", "&lt;勺子&gt; &amp; 筷子", "2元"), row("3", "图 3.jpg", "盘子", "8元")})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    FakePlatform platform;
    rebuild(platform, {u"1.jpg", u"2.jpg", u"a&b.jpg", u"图 3.jpg"}, fixture(c.file), Answer::yes);
    ASSERT_EQ(platform.threeWayQuestions.size(), 1u);
    // Every row matched; only the one bold or coloured cell is said.
    const Text& q = platform.threeWayQuestions[0];
    // First and last place being equal allows one warning at most; the next check makes sure that
    // there is one and that it is about the bold or coloured cell.
    EXPECT_EQ(q.find("注意"), q.rfind("注意")) << q;
    EXPECT_NE(q.find("注意：有 1 个格子里的粗体、颜色或字体不会带过来"), Text::npos) << q;
    EXPECT_EQ(platform.files[pagePath], c.page);
    EXPECT_EQ(platform.files[copyPath], fixture(c.file));
  }
}

TEST(WordProcessorPages, PicturesMovedIntoAFolderOfTheirOwnAreSaidAndNothingIsCarried) {
  FakePlatform platform;
  // Says OK to the two-way question, the one asked when no row can be matched; the Answer::yes
  // below is not used.
  platform.answer = true;
  rebuild(platform, {u"1.jpg", u"2.jpg", u"a&b.jpg", u"图 3.jpg"}, fixture("word-pictures-moved.html"), Answer::yes);
  EXPECT_TRUE(platform.threeWayQuestions.empty());
  ASSERT_EQ(platform.questions.size(), 1u);
  EXPECT_NE(platform.questions[0].find("这份报价单里带图片的行都没法对上"), Text::npos) << platform.questions[0];
  EXPECT_NE(platform.questions[0].find("有 4 行的图片不在这个文件夹里（例如“报价单.files/image001.jpg”"), Text::npos);
  // The page was rebuilt blank: a name from the old one must not turn up in it.
  EXPECT_EQ(platform.files[pagePath].find("红色"), Text::npos);
}

}  // namespace
