// Edited pages rebuilt with Yes, each keeping the page as the seller made it: the grid read as a
// grid, the seller's order, headings, header texts, formatting and picture sizes, the counts said.
// Each page the rebuild writes comes out the same when it is built once more.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/native/pages.h"
#include "tests/picture_files.h"

using namespace pricelist;

namespace {

using namespace testing_support;

Text withBefore(Text p, const Text& markup) { return p.insert(p.find("<table"), markup); }
Text withAfter(Text p, const Text& markup) { return p.insert(p.find("</table>") + 8, markup); }

// The program's header row with another text in the cell named `was`, and cells after 名称.
Text renamed(Text p, const Text& was, const Text& now) { return p.replace(p.find(">" + was + "<") + 1, was.size(), now); }
Text addedAfterName(Text p, const Text& cells) { return p.insert(p.find("</td>", p.find("名称")) + 5, cells); }

// A row of the program's page with cells after the name, for an added column.
Text rowWith(const Text& number, const Text& source, const Text& name, const std::vector<Text>& added, const Text& price,
             const Text& width = "100", const Text& height = "") {
  Text r = row(number, source, name, price, width, height);
  Text cells;
  for (const Text& a : added) cells += "\r\n    <td>" + a + "</td>";
  return r.insert(r.find("</td>", r.find("<td>" + name)) + 5, cells);
}

struct Case {
  const char* what;
  std::vector<std::u16string> files;
  Text earlier;
  Text page;                      // after Yes
  std::vector<const char*> says;  // in the question
  std::vector<const char*> tells; // in the message afterwards
  std::vector<const char*> never = {"粗体、颜色或字体"};  // in neither
};

void expectKept(const Case& c, FakePlatform& fresh) {
  rebuild(fresh, c.files, c.earlier, Answer::yes);
  ASSERT_EQ(fresh.threeWayQuestions.size(), 1u) << (fresh.questions.empty() ? "" : fresh.questions[0]);
  const Text& q = fresh.threeWayQuestions[0];
  EXPECT_EQ(fresh.files[pagePath], c.page);
  for (const char* says : c.says) EXPECT_NE(q.find(says), Text::npos) << says << "\n" << q;
  ASSERT_EQ(fresh.messages.size(), 1u);
  for (const char* tells : c.tells) EXPECT_NE(fresh.messages[0].find(tells), Text::npos) << tells << "\n" << fresh.messages[0];
  for (const char* never : c.never) {
    EXPECT_EQ(q.find(never), Text::npos) << never << "\n" << q;
    EXPECT_EQ(fresh.messages[0].find(never), Text::npos) << never;
  }
  // Built once more, the page the rebuild wrote comes out the same.
  FakePlatform again;
  again.files = fresh.files;
  rebuild(again, c.files, c.page, Answer::yes);
  EXPECT_EQ(again.files[pagePath], c.page);
}

// What LibreOffice Writer writes after a column was inserted and a row moved: every picture cell,
// the header's too, spans two columns; the grid lines up all the same.
const Text writerSpans =
    "<html><head><meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\"/></head><body>"
    "<table width=\"563\" cellpadding=\"2\" cellspacing=\"1\"><col width=\"42\"/><col width=\"50\"/><col width=\"51\"/>"
    "<col width=\"178\"/><col width=\"222\"/>"
    "<tr><td width=\"42\">序号</td><td colspan=\"2\" width=\"101\">图片</td><td>名称</td><td>价格</td></tr>"
    "<tr><td><p>2</p></td><td colspan=\"2\"><p><img src=\"b.jpg\" width=\"100\" height=\"75\"/></p></td>"
    "<td><p>碗</p></td><td><p>5元</p></td></tr>"
    "<tr><td><p>1</p></td><td colspan=\"2\"><p><img src=\"a.jpg\" width=\"100\" height=\"75\"/></p></td>"
    "<td><p>茶杯</p></td><td><p>10元</p></td></tr>"
    "</table></body></html>";

// One price merged over two rows, beside two columns the seller added.
const Text mergedPrice = [] {
  Text p = page({"<tr><td>1</td><td><img src=\"a.jpg\"></td><td>茶杯</td><td>红</td><td>30</td><td rowspan=\"2\">10元</td></tr>"
                 "<tr><td>2</td><td><img src=\"b.jpg\"></td><td>碗</td><td>白</td><td>5</td></tr>",
                 "<tr><td>3</td><td><img src=\"c.jpg\"></td><td>盘子</td><td>蓝</td><td>0</td><td>8元</td></tr>"});
  return addedAfterName(p, "<td>颜色</td><td>库存</td>");
}();

TEST(PageAsMade, TheGridIsReadAsAGrid) {
  const Case cases[] = {
      {"every picture cell spanning two columns, the header's too",
       {u"a.jpg", u"b.jpg"},
       writerSpans,
       page({row("2", "b.jpg", "碗", "5元"), row("1", "a.jpg", "茶杯", "10元")}),
       {"里面有 2 行填好了名称和价格"},
       {"保留了 2 行填好的名称和价格"}},
      {"a price merged over two rows: every column kept, the row below named with its picture",
       {u"a.jpg", u"b.jpg", u"c.jpg"},
       mergedPrice,
       addedAfterName(page({rowWith("1", "a.jpg", "茶杯", {"红", "30"}, "10元"), rowWith("2", "b.jpg", "碗", {"白", "5"}, "&nbsp;"),
                            rowWith("3", "c.jpg", "盘子", {"蓝", "0"}, "8元")}),
                      "\r\n    <td>颜色</td>\r\n    <td>库存</td>"),
       {"“b.jpg”", "和上一行合并"},
       {"保留了 3 行填好的名称和价格"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakePlatform fresh;
    expectKept(c, fresh);
  }
}

TEST(PageAsMade, TheSellersOrderHeadingsAndHeaderStay) {
  const Case cases[] = {
      {"rows moved: kept in the seller's order, a new picture behind the one before it in the folder",
       {u"a.jpg", u"b.jpg", u"c.jpg", u"d.jpg"},
       page({row("3", "c.jpg", "盘子", "8元"), row("1", "a.jpg", "茶杯", "10元"), row("2", "b.jpg", "碗", "5元")}),
       page({row("3", "c.jpg", "盘子", "8元"), blankRow("d.jpg"), row("1", "a.jpg", "茶杯", "10元"), row("2", "b.jpg", "碗", "5元")}),
       {"是本程序上次做的", "行的顺序"},
       {"保留了 3 行填好的名称和价格", "新图片 1 张"}},
      {"a heading before a row stays before it; new pictures go above it",
       {u"a.jpg", u"a2.jpg", u"b.jpg"},
       page({row("1", "a.jpg", "茶杯", "10元"), "<tr><td colspan=\"4\"><b>夏季新款</b></td></tr>", row("2", "b.jpg", "碗", "5元")}),
       page({row("1", "a.jpg", "茶杯", "10元"), blankRow("a2.jpg"),
             "  <tr>\r\n    <td colspan=\"4\"><b>夏季新款</b></td>\r\n  </tr>", row("2", "b.jpg", "碗", "5元")}),
       {},
       {"加了 1 行空白的行"}},
      {"the price header renamed: no empty 价格 column comes back",
       {u"a.jpg"},
       renamed(page({row("1", "a.jpg", "茶杯", "10元")}), "价格", "单价(元)"),
       renamed(page({row("1", "a.jpg", "茶杯", "10元")}), "价格", "单价(元)"),
       {},
       {}},
      {"a row deleted whose picture is still there comes back blank, and is not called new",
       {u"a.jpg", u"b.jpg", u"c.jpg"},
       withBefore(page({row("1", "a.jpg", "茶杯", "10元"), row("3", "c.jpg", "盘子", "8元")}), "<h1>春季</h1>"),
       withBefore(page({row("1", "a.jpg", "茶杯", "10元"), blankRow("b.jpg"), row("3", "c.jpg", "盘子", "8元")}),
                  "<p><b>春季</b></p>\r\n"),
       {},
       {"加了 1 行空白的行（给新图片，或者给删掉过行的图片）"}},
      {"on the program's own page, a picture without a row is a new one",
       {u"a.jpg", u"b.jpg", u"c.jpg"},
       page({row("1", "a.jpg", "茶杯", "10元"), row("3", "c.jpg", "盘子", "8元")}),
       page({row("1", "a.jpg", "茶杯", "10元"), blankRow("b.jpg"), row("3", "c.jpg", "盘子", "8元")}),
       {"是本程序上次做的"},
       {"新图片 1 张"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakePlatform fresh;
    expectKept(c, fresh);
  }
}

TEST(PageAsMade, PictureSizesTheSellerChangedStay) {
  using picture_files::png;
  // The page's width is the one most rows have; a row shown at another was resized, unless that
  // is its picture's own size, which Writer gives a picture the page gave no height.
  const Case c{"one picture shown larger, one at its own size as Writer writes a page without heights",
               {u"a.png", u"b.png", u"c.png", u"d.png"},
               page({row("1", "a.png", "茶杯", "10元", "100", "75"), row("2", "b.png", "碗", "5元", "150", "112"),
                     row("3", "c.png", "盘子", "8元", "800", "600"), row("4", "d.png", "勺子", "2元", "100", "75")}),
               page({row("1", "a.png", "茶杯", "10元", "100", "75"), row("2", "b.png", "碗", "5元", "150", "112"),
                     row("3", "c.png", "盘子", "8元", "100", "75"), row("4", "d.png", "勺子", "2元", "100", "75")}),
               {},
               {}};
  FakePlatform fresh;
  for (const char* name : {"a.png", "b.png", "c.png", "d.png"}) fresh.files[folder + "\\" + name] = png(800, 600);
  expectKept(c, fresh);
  // A new width in the field sizes the rows at the page's width; the one the seller resized stays.
  FakePlatform wider;
  for (const char* name : {"a.png", "b.png", "c.png", "d.png"}) wider.files[folder + "\\" + name] = png(800, 600);
  Program program{wider};
  program.sheet().write(Field::imageWidth, "120");
  wider.folders[folder + "\\*.*"] = c.files;
  wider.pickerAnswers.push_back(folder);
  wider.files[pagePath] = c.page;
  wider.threeWayAnswer = Answer::yes;
  program.build();
  EXPECT_EQ(wider.files[pagePath],
            page({row("1", "a.png", "茶杯", "10元", "120", "90"), row("2", "b.png", "碗", "5元", "150", "112"),
                  row("3", "c.png", "盘子", "8元", "120", "90"), row("4", "d.png", "勺子", "2元", "120", "90")}));
}

TEST(PageAsMade, FormattingIsCarriedInItsCleanForm) {
  const Case cases[] = {
      {"font sizes, a link, a highlight, bold and colour",
       {u"a.jpg", u"b.jpg"},
       page({row("1", "a.jpg", "<a href=\"https://item.taobao.com/item.htm?id=1\"><font size=\"4\" style=\"font-size: 14pt\">茶杯</font></a>",
                 "<b><font color=\"#ff0000\">10元</font></b>"),
             row("2", "b.jpg", "<span style=\"background: #ffff00\">热卖</span>碗", "5元")}),
       page({row("1", "a.jpg", "<a href=\"https://item.taobao.com/item.htm?id=1\"><span style=\"font-size: 14pt;\">茶杯</span></a>",
                 "<span style=\"color: #ff0000;\"><b>10元</b></span>"),
             row("2", "b.jpg", "<span style=\"background-color: #ffff00;\">热卖</span>碗", "5元")}),
       {},
       {}},
      {"a title in bold and size above the table, a red note and a picture below it",
       {u"a.jpg", u"二维码.png"},
       withAfter(withBefore(page({row("1", "a.jpg", "茶杯", "10元")}),
                            "<p align=\"center\"><b><span style=\"font-size:16.0pt\">夏季新款报价单</span></b></p>"),
                 "<p><span style=\"color:red\">注：价格随时调整</span></p><p><img width=\"120\" height=\"120\" src=\"二维码.png\"></p>"),
       withAfter(withBefore(page({row("1", "a.jpg", "茶杯", "10元")}),
                            "<p><span style=\"font-size: 16pt;\"><b>夏季新款报价单</b></span></p>\r\n"),
                 "\r\n<p><span style=\"color: #ff0000;\">注：价格随时调整</span></p>\r\n"
                 "<p><img src=\"二维码.png\" width=\"120\" height=\"120\" /></p>\r\n"),
       {},
       {}},
      {"text struck through or raised: carried as plain text, the rows named",
       {u"a.jpg", u"b.jpg", u"c.jpg"},
       page({row("1", "a.jpg", "<s>原价20元</s>茶杯", "10<sup>元</sup>"),
             row("2", "b.jpg", "碗", "<span style=\"text-decoration: line-through\">8元</span>5元"), row("3", "c.jpg", "盘子", "8元")}),
       page({row("1", "a.jpg", "原价20元茶杯", "10元"), row("2", "b.jpg", "碗", "8元5元"), row("3", "c.jpg", "盘子", "8元")}),
       {"有 2 行（例如“a.jpg”那一行）里有删除线、上标或下标"},
       {}},
      {"a picture with a row of its own shown below the table too: both stay",
       {u"a.jpg", u"b.jpg"},
       withAfter(page({row("1", "a.jpg", "茶杯", "10元"), row("2", "b.jpg", "碗", "5元")}), "<p><img src=\"b.jpg\"></p>"),
       withAfter(page({row("1", "a.jpg", "茶杯", "10元"), row("2", "b.jpg", "碗", "5元")}), "\r\n<p><img src=\"b.jpg\" /></p>\r\n"),
       {},
       {"保留了 2 行填好的名称和价格"}},
      {"Word's bullets and numbers as lists",
       {u"a.jpg"},
       withAfter(page({row("1", "a.jpg", "茶杯", "10元")}),
                 "<p class=MsoListParagraph style='margin-left:21.0pt;text-indent:-21.0pt;mso-list:l0 level1 lfo1'>"
                 "<![if !supportLists]><span style='font-family:Wingdings'><span style='mso-list:Ignore'>l<span "
                 "style='font:7.0pt \"Times New Roman\"'>&nbsp;&nbsp; </span></span></span><![endif]>全场包邮</p>"
                 "<p class=MsoListParagraph style='margin-left:21.0pt;text-indent:-21.0pt;mso-list:l1 level1 lfo2'>"
                 "<![if !supportLists]><span><span style='mso-list:Ignore'>1.<span "
                 "style='font:7.0pt \"Times New Roman\"'>&nbsp;&nbsp; </span></span></span><![endif]>量大可议</p>"),
       withAfter(page({row("1", "a.jpg", "茶杯", "10元")}),
                 "\r\n<ul>\r\n<li>全场包邮</li>\r\n</ul>\r\n<ol>\r\n<li>量大可议</li>\r\n</ol>\r\n"),
       {},
       {},
       {"粗体、颜色或字体", "l 全场包邮"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakePlatform fresh;
    expectKept(c, fresh);
  }
}

TEST(PageAsMade, EveryNumberSaidIsOneTheSellerCanCheck) {
  const Case cases[] = {
      {"one new picture when a row cannot be matched is one new picture, and the row is counted once",
       {u"a.jpg", u"b.jpg", u"d.jpg"},
       page({row("1", "a.jpg", "茶杯", "10元"), "<tr><td>2</td><td><img src=\"b.jpg\"><img src=\"b-back.jpg\"></td><td>碗</td><td>5元</td></tr>"}),
       page({row("1", "a.jpg", "茶杯", "10元"), blankRow("b.jpg"), blankRow("d.jpg")}),
       {"两张或更多的图片", "“b.jpg”"},
       {"加了 1 行空白的行", "另有 1 行没法对上"},
       {"合并、拆分"}},
      {"the same picture twice is said as that",
       {u"a.jpg", u"b.jpg"},
       page({row("1", "a.jpg", "茶杯", "10元"), row("2", "a.jpg", "杯", "12元"), row("3", "b.jpg", "碗", "5元")}),
       page({blankRow("a.jpg"), row("3", "b.jpg", "碗", "5元")}),
       {"同一张图片", "“a.jpg”"},
       {},
       {"合并、拆分"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakePlatform fresh;
    expectKept(c, fresh);
  }
}

// Pages LibreOffice Writer saved after a seller's edits (tests/page/writer_fixtures.py made them):
// whichever filter saved it, the same page comes back.
Text writerFixture(const char* name) {
  std::ifstream in(std::string(PAGE_FIXTURES) + "/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(PageAsMade, PagesWriterSavedComeBackAsTheSellerLeftThem) {
  using picture_files::jpeg;
  using picture_files::jfif;
  // c.jpg moved to the top, a heading above b.jpg, a column added, the price renamed, a link, a
  // size, bold, a highlight, d.jpg shown larger, a title and a note.
  Text edited = withAfter(
      withBefore(addedAfterName(renamed(page({rowWith("3", "c.jpg", "盘子", {"蓝"}, "8元", "100", "100"),
                                              rowWith("1", "a.jpg",
                                                      "<a href=\"https://item.taobao.com/item.htm?id=1001\"><span "
                                                      "style=\"font-size: 14pt;\">红色连衣裙</span></a>",
                                                      {"红"}, "<b>99元</b>", "100", "75"),
                                              "  <tr>\r\n    <td colspan=\"5\"><b>夏季新款</b></td>\r\n  </tr>",
                                              rowWith("2", "b.jpg", "<span style=\"background-color: #ffff00;\">碗</span>", {"白"},
                                                      "5元", "100", "133"),
                                              rowWith("4", "d.jpg", "勺子", {"黄"}, "2元", "150", "112")}),
                                        "价格", "单价(元)"),
                                "\r\n    <td>颜色</td>"),
                 "<p><span style=\"font-size: 16pt;\"><b>本周报价</b></span></p>\r\n"),
      "\r\n<p><span style=\"color: #ff0000;\">注：以上价格含运费</span></p>\r\n");
  // b.jpg's and c.jpg's prices in one cell: the price goes with b.jpg, c.jpg's row is named.
  Text merged = page({row("1", "a.jpg", "红色连衣裙", "99元", "100", "75"), row("2", "b.jpg", "碗", "5元<br />8元", "100", "133"),
                      row("3", "c.jpg", "盘子", "&nbsp;", "100", "100"), row("4", "d.jpg", "勺子", "2元", "100", "75")});
  struct WriterCase {
    const char* file;
    const Text& page;
    std::vector<const char*> says;
  } cases[] = {
      {"writer-edited-starwriter.html", edited, {}},
      {"writer-edited-xhtml.html", edited, {}},
      {"writer-merged-starwriter.html", merged, {"“c.jpg”", "和上一行合并"}},
      {"writer-merged-xhtml.html", merged, {"“c.jpg”", "和上一行合并"}},
  };
  for (const WriterCase& w : cases) {
    SCOPED_TRACE(w.file);
    Case c{w.file, {u"a.jpg", u"b.jpg", u"c.jpg", u"d.jpg"}, writerFixture(w.file), w.page, w.says, {"保留了 4 行填好的名称和价格"}};
    FakePlatform fresh;
    fresh.files[folder + "\\a.jpg"] = jpeg(jfif(), 800, 600);
    fresh.files[folder + "\\b.jpg"] = jpeg(jfif(), 600, 800);
    fresh.files[folder + "\\c.jpg"] = jpeg(jfif(), 640, 640);
    fresh.files[folder + "\\d.jpg"] = jpeg(jfif(), 1024, 768);
    expectKept(c, fresh);
  }
}

}  // namespace
