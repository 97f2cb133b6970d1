// Pages in the markup Word and WPS write (tests/page/fixtures, written by hand after that markup:
// see the README there), built over again keeping what was filled in.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/native/pages.h"

using namespace pricelist;

namespace {

using namespace testing_support;

// Gives a fixture's bytes as they lie on disk. A file that is missing or empty fails the running
// test with its name, but the empty text is still returned, because EXPECT does not stop the
// caller.
Text fixture(const char* name) {
  // Binary mode keeps the line ends as stored, which matters where the kept copy is compared with
  // these bytes.
  std::ifstream in(std::string(PAGE_FIXTURES) + "/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  EXPECT_FALSE(bytes.str().empty()) << name;
  return bytes.str();
}

// Each case rebuilds one fixture on a fresh platform and compares the whole page, so a change in
// markup, spacing or row order shows up as well as lost text.
TEST(WordProcessorPages, KeepWhatWasFilledIn) {
  struct Case {
    const char* file;
    Text page;
  } cases[] = {
      // In the seller's order, bold and colour kept; the face Word and WPS name everywhere is
      // the page's own, and a face on blanks shows nothing.
      {"word-linked-pictures.html",
       page({row("1", "1.jpg", "红色<b>连衣裙</b>", "99元"), row("&nbsp;", "2.jpg", "第一行<br />第二行", "&nbsp;"),
             row("3", "图 3.jpg", "A&amp;B&nbsp;\"&#x5586;", "10.5元"),
             row("4", "a&amp;b.jpg", "&nbsp;", "面议<br />(电话)")})},
      {"wps.html",
       page({row("<span style=\"font-size: 10pt;\">1</span>", "1.jpg",
                 "<span style=\"color: #ff0000; font-size: 10pt;\"><b>茶杯</b></span>&nbsp;&nbsp;青花", "￥15.00"),
             row("&nbsp;", "2.jpg", "碗<br />（大号）", "&nbsp;"), row("3", "图 3.jpg", "盘子", "8元"),
             row("4", "a&amp;b.jpg", "&lt;勺子&gt; &amp; 筷子", "2元")})},
  };
  // The pictures are handed over with a&b.jpg before 图 3.jpg, while the expected pages have them
  // the other way round: the order has to come from the fixture, not from the folder's listing.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    FakePlatform platform;
    rebuild(platform, {u"1.jpg", u"2.jpg", u"a&b.jpg", u"图 3.jpg"}, fixture(c.file), Answer::yes);
    // ASSERT rather than EXPECT, since the next lines index element 0. A failure here leaves the
    // whole test, so later cases do not run.
    ASSERT_EQ(platform.threeWayQuestions.size(), 1u);
    // Every row matched, every look carried: nothing to say.
    const Text& q = platform.threeWayQuestions[0];
    EXPECT_EQ(q.find("注意"), Text::npos) << q;
    EXPECT_EQ(platform.files[pagePath], c.page);
    // The copy must hold the old page byte for byte, before any tidying of its markup.
    EXPECT_EQ(platform.files[copyPath], fixture(c.file));
  }
}

// Works on its own copy of the page, which must hold a table: the text goes in directly before the
// first "<table".
Text withBefore(Text p, const Text& markup) { return p.insert(p.find("<table"), markup); }
// The 8 is the length of "</table>", so the markup lands right behind the first closing tag. The
// page must hold one, as the sum is taken without a check.
Text withAfter(Text p, const Text& markup) { return p.insert(p.find("</table>") + 8, markup); }
// A row with one more cell at its end, as an added column's.
Text withLast(Text r, const Text& text) { return r.insert(r.rfind("\r\n  </tr>"), "\r\n    <td>" + text + "</td>"); }

// The pages Word's filter for the web and WPS write, with the looks, headings, lists and pictures
// sellers give them: each comes back as the seller left it, in the one clean form.
TEST(WordProcessorPages, KeepTheirLooksHeadingsListsAndPictures) {
  // Starts with a line break because withAfter puts it straight behind "</table>", and ends with
  // one so that the next block can follow directly.
  const Text bullets = "\r\n<ul>\r\n<li>全场包邮</li>\r\n<li>七天无理由退换</li>\r\n</ul>\r\n";
  struct Case {
    const char* file;
    Text page;
  } cases[] = {
      {"word-filtered.html",
       withAfter(withBefore(page({row("3", "图 3.jpg", "<span style=\"background-color: #ffff00;\">热卖</span>盘子", "8元"),
                                  "  <tr>\r\n    <td colspan=\"4\"><span style=\"font-size: 14pt;\"><b>夏季新款</b></span></td>\r\n  </tr>",
                                  row("1", "1.jpg",
                                      "<a href=\"https://item.taobao.com/item.htm?id=1001\"><span style=\"font-size: 14pt;\">红色连衣裙</span></a>",
                                      "<span style=\"color: #ff0000;\"><b>99元</b></span>"),
                                  row("&nbsp;", "2.jpg", "<i>碗<br /></i><u>（大号）</u>", "&nbsp;"),
                                  row("4", "a&amp;b.jpg", "<span style=\"font-family: 黑体;\">勺子 </span>&amp; 筷子", "2元")}),
                            "<p><span style=\"font-size: 16pt;\"><b>夏季新款报价单</b></span></p>\r\n"),
                 bullets + "<p><span style=\"color: #ff0000;\">注：价格随时调整，以店铺为准</span></p>\r\n"
                           "<p><img src=\"二维码.png\" width=\"120\" height=\"120\" /></p>\r\n")},
      {"word-lists.html",
       withAfter(
           withBefore(
               [] {
                 // withLast gives each row a fifth cell, but the heading row made by page() has
                 // none for it yet.
                 Text p = page({withLast(row("1", "1.jpg", "红色<b>连衣裙</b>", "<span style=\"font-size: 14pt;\">99元</span>"), "<b>30</b>"),
                                withLast(row("&nbsp;", "2.jpg", "碗", "&nbsp;"), "5"),
                                withLast(row("3", "图 3.jpg", "<span style=\"background-color: #ffff00;\">盘子</span>", "8元"), "0"),
                                withLast(row("4", "a&amp;b.jpg", "<a href=\"https://shop.example.com/spoon\">勺子</a>", "2元"), "100")});
                 // The inner find reaches the 价格 heading, the outer one the end of its cell, and 5
                 // is the length of "</td>": the new heading goes in right after the price's,
                 // above the added cells.
                 return p.insert(p.find("</td>", p.find("价格")) + 5, "\r\n    <td>库存</td>");
               }(),
               "<p><span style=\"color: #c00000; font-size: 18pt;\"><b>本周特价</b></span></p>\r\n"),
           bullets + "<ol>\r\n<li>拍下后请备注颜色</li>\r\n<li>量大可议</li>\r\n</ol>\r\n")},
      {"wps-web-page.html",
       withAfter(withBefore([] {
                   // Here the row of a&b.jpg comes before that of 图 3.jpg, numbers 4 and then 3,
                   // and must stay so.
                   Text p = page({row("1", "1.jpg", "<span style=\"font-size: 14pt;\">茶杯</span>青花", "<span style=\"color: #ff0000;\">15.00</span>"),
                                  row("&nbsp;", "2.jpg",
                                      "<a href=\"https://shop.example.com/bowl\"><span style=\"color: #0000ff;\"><u>碗</u></span></a>", "&nbsp;"),
                                  row("4", "a&amp;b.jpg", "<span style=\"background-color: #ffff00;\">&lt;勺子&gt; &amp; 筷子</span>", "2"),
                                  row("3", "图 3.jpg", "盘子", "8")});
                   // Adding 1 steps over the ">", and 4 is the bytes of 价格 in GBK, two for each
                   // character. The brackets in the search pick the cell that holds nothing but
                   // this word.
                   return p.replace(p.find(">价格<") + 1, 4, "单价（元）");
                 }(),
                            "<p><span style=\"font-size: 16pt;\"><b>新品上架</b></span></p>\r\n"),
                 bullets + "<p><span style=\"color: #ff0000;\">联系电话：13800000000</span></p>\r\n"
                           "<p><img src=\"二维码.png\" width=\"120\" height=\"120\" /></p>\r\n")},
  };
  // Beyond looks, the cases cover rows out of number order, a heading row across four columns that
  // has no picture, an added column and a renamed heading.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    FakePlatform platform;
    rebuild(platform, {u"1.jpg", u"2.jpg", u"a&b.jpg", u"图 3.jpg"}, fixture(c.file), Answer::yes);
    ASSERT_EQ(platform.threeWayQuestions.size(), 1u);
    EXPECT_EQ(platform.threeWayQuestions[0].find("注意"), Text::npos) << platform.threeWayQuestions[0];
    EXPECT_EQ(platform.files[pagePath], c.page);
    // Built once more, the same page.
    FakePlatform again;
    // A second platform, so that no file or question of the first run is left over. The input is
    // the expected page itself, which must come out unchanged: the clean form is a fixed point of
    // the rebuild.
    rebuild(again, {u"1.jpg", u"2.jpg", u"a&b.jpg", u"图 3.jpg"}, c.page, Answer::yes);
    EXPECT_EQ(again.files[pagePath], c.page);
  }
}

TEST(WordProcessorPages, PicturesMovedIntoAFolderOfTheirOwnAreSaidAndNothingIsCarried) {
  FakePlatform platform;
  // Questions with two answers take theirs from this field, which is false by default; the
  // three-way answer is held apart from it.
  platform.answer = true;
  rebuild(platform, {u"1.jpg", u"2.jpg", u"a&b.jpg", u"图 3.jpg"}, fixture("word-pictures-moved.html"), Answer::yes);
  // The fake platform logs the two kinds of question in separate lists, so this and the next check
  // show which kind was put to the user.
  EXPECT_TRUE(platform.threeWayQuestions.empty());
  ASSERT_EQ(platform.questions.size(), 1u);
  EXPECT_NE(platform.questions[0].find("这份报价单里带图片的行都没法对上"), Text::npos) << platform.questions[0];
  // The message must also give the number of rows concerned and one picture's path, with its
  // subfolder, as an example.
  EXPECT_NE(platform.questions[0].find("有 4 行的图片不在这个文件夹里（例如“报价单.files/image001.jpg”"), Text::npos);
  EXPECT_EQ(platform.files[pagePath].find("红色"), Text::npos);
}

}  // namespace
