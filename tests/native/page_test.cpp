// Whether a page is one the program wrote as it is: every place a seller may have typed into or
// changed, and pages built with changed templates.
#include <gtest/gtest.h>

#include "pages.h"
#include "pricelist/page.h"
#include "pricelist/program.h"

using namespace pricelist;
using testing_support::FakePlatform;

namespace {

using testing_support::folder;
using testing_support::pagePath;

Text programPage(const WorkSheet& sheet, const std::vector<Text>& names, const Text& width = "100") {
  Text page = sheet.read(Field::headerTemplate);
  for (const Text& name : names)
    page += Text(rowHeadBeforeName(sheet)) + name + sheet.read(Field::widthAttributeText) + width +
            sheet.read(Field::rowTailTemplate);
  return page + sheet.read(Field::footerTemplate);
}

// The n-th occurrence (from 0) of `what` replaced.
Text edit(Text page, const Text& what, std::size_t n, const Text& with) {
  std::size_t at = page.find(what);
  for (std::size_t i = 0; i < n && at != Text::npos; ++i) at = page.find(what, at + 1);
  EXPECT_NE(at, Text::npos) << what;
  if (at != Text::npos) page.replace(at, what.size(), with);
  return page;
}

TEST(EditedPage, EveryPlaceASellerTypesIntoIsSeen) {
  WorkSheet sheet;
  const Text page = programPage(sheet, {"1.jpg", "2.jpg", "3.jpg"});
  const Text cell = "<td>&nbsp;</td>";
  const Text numberCell = "<td height=\"104\">&nbsp;</td>";
  struct Case {
    const char* place;
    Text page;
    bool pristine;
  } cases[] = {
      {"as written", page, true},
      {"a name filled in the first row", edit(page, cell, 0, "<td>茶杯</td>"), false},
      {"a price filled in the first row", edit(page, cell, 1, "<td>10元</td>"), false},
      {"a price filled in a middle row", edit(page, cell, 3, "<td>10元</td>"), false},
      {"a price filled in the last row", edit(page, cell, 5, "<td>10元</td>"), false},
      {"a number filled in", edit(page, numberCell, 1, "<td height=\"104\">2</td>"), false},
      {"a width holding a line break", edit(page, "width=\"100\"", 1, "width=\"10\r\n0\""), false},
      {"widths unlike each other", edit(page, "width=\"100\"", 2, "width=\"120\""), false},
      {"a quote in a width", edit(page, "width=\"100\"", 0, "width=\"\"100\""), false},
      // The program gives a picture its height where it knows the picture's size.
      {"heights in some rows", edit(edit(page, "width=\"100\"", 0, "width=\"100\" height=\"75\""), "width=\"100\"", 2,
                                    "width=\"100\" height=\"1333\""), true},
      {"heights unlike each other with widths unlike each other",
       edit(edit(page, "width=\"100\"", 0, "width=\"100\" height=\"75\""), "width=\"100\"", 2, "width=\"120\" height=\"75\""), false},
      {"a height of no number", edit(page, "width=\"100\"", 1, "width=\"100\" height=\"\""), false},
      {"a height of a number and more", edit(page, "width=\"100\"", 1, "width=\"100\" height=\"75px\""), false},
      {"a style after the height", edit(page, "width=\"100\"", 1, "width=\"100\" height=\"75\" style=\"\""), false},
      {"a quote in a name", edit(page, "1.jpg", 0, "1\".jpg"), false},
      {"a line break in a name", edit(page, "2.jpg", 0, "2\r\n.jpg"), false},
      {"the header", edit(page, "价目表", 0, "夏季价目表"), false},
      {"the header row", edit(page, "名称", 0, "品名"), false},
      {"the footer", edit(page, "</table>", 0, "</table>\r\n<p>联系电话：123</p>"), false},
      {"a cell of a row removed", edit(page, cell, 2, ""), false},
      {"the picture cell emptied", edit(page, "<img src=\"2.jpg\" width=\"100\"  />", 0, ""), false},
      {"a line break added between rows", edit(page, "  </tr>  <tr>", 1, "  </tr>\r\n  <tr>"), false},
      {"saved with a final line break", page + "\r\n", false},
      {"saved with a byte-order mark", "\xEF\xBB\xBF" + page, false},
      // A page the program writes for the folder without that picture: no word is lost with it.
      {"a row removed whole", programPage(sheet, {"1.jpg", "3.jpg"}), true},
  };
  for (const Case& c : cases) EXPECT_EQ(isPristinePage(c.page, sheet), c.pristine) << c.place;
}

// Two rows, the fewest where a first row has a row after it and the last one a row before it, of
// the page the default templates make, spelled out apart from them: whatever is typed into either
// row is seen, and only the page as written (or one of fewer rows) counts as the program's.
TEST(EditedPage, EachCellOfATwoRowPageIsSeen) {
  using expected_page::blankRow;
  using expected_page::page;
  using expected_page::row;
  struct Case {
    const char* place;
    Text page;
    bool pristine;
  } cases[] = {
      {"as written", page({blankRow("1.jpg"), blankRow("2.jpg")}), true},
      {"one row of them", page({blankRow("2.jpg")}), true},
      {"no row", page({}), true},
      {"the first row's number", page({row("1", "1.jpg", "&nbsp;", "&nbsp;"), blankRow("2.jpg")}), false},
      {"the first row's name", page({row("&nbsp;", "1.jpg", "茶杯", "&nbsp;"), blankRow("2.jpg")}), false},
      {"the first row's price", page({row("&nbsp;", "1.jpg", "&nbsp;", "10元"), blankRow("2.jpg")}), false},
      {"the last row's number", page({blankRow("1.jpg"), row("2", "2.jpg", "&nbsp;", "&nbsp;")}), false},
      {"the last row's name", page({blankRow("1.jpg"), row("&nbsp;", "2.jpg", "碗", "&nbsp;")}), false},
      {"the last row's price", page({blankRow("1.jpg"), row("&nbsp;", "2.jpg", "&nbsp;", "5元")}), false},
      {"the first row's width", page({blankRow("1.jpg", "120"), blankRow("2.jpg")}), false},
      {"the last row's width", page({blankRow("1.jpg"), blankRow("2.jpg", "120")}), false},
      {"both rows' widths", page({blankRow("1.jpg", "120"), blankRow("2.jpg", "120")}), true},
      {"a cell emptied in the last row", page({blankRow("1.jpg"), row("&nbsp;", "2.jpg", "", "&nbsp;")}), false},
      {"the rows run into the footer unclosed",
       expected_page::header + blankRow("1.jpg") + blankRow("2.jpg").substr(0, 40) + expected_page::footer, false},
  };
  WorkSheet sheet;
  for (const Case& c : cases) EXPECT_EQ(isPristinePage(c.page, sheet), c.pristine) << c.place;
}

// Templates that quote no attribute: a width running on into the next row meets no quote, only
// the line breaks of the row between.
TEST(EditedPage, AFilledRowIsSeenWhenTheTemplatesQuoteNothing) {
  WorkSheet sheet;
  sheet.write(Field::rowHeadTemplate, "  <tr>\r\n    <td height=104>&nbsp;</td>\r\n    <td><img src=方形图片标注");
  sheet.write(Field::widthAttributeText, " width=");
  sheet.write(Field::rowTailTemplate, " /></td>\r\n    <td>&nbsp;</td>\r\n    <td>&nbsp;</td>\r\n  </tr>");
  const Text page = programPage(sheet, {"1.jpg", "2.jpg"});
  EXPECT_TRUE(isPristinePage(page, sheet));
  EXPECT_FALSE(isPristinePage(edit(page, "<td>&nbsp;</td>", 1, "<td>10元</td>"), sheet)) << "a price in the first row";
  EXPECT_FALSE(isPristinePage(edit(page, "<td>&nbsp;</td>", 0, "<td>茶杯</td>"), sheet)) << "a name in the first row";
}

// Templates the user changed in the window: the program's own page is still its own, a page
// with a filled cell is not, and keeping what was filled in works with the changed row.
TEST(EditedPage, BuildsWithChangedTemplates) {
  struct Case {
    const char* what;
    Field field;
    Text text;
    bool keeps;  // whether the filled cell's text is carried
  } cases[] = {
      {"header", Field::headerTemplate,
       "<html><head><meta charset=\"gb2312\"><title>春季新品</title></head><body><table border=\"1\">"
       "<tr><th>序号</th><th>图片</th><th>名称</th><th>价格</th></tr>",
       true},
      {"row head", Field::rowHeadTemplate,
       "  <tr class=\"item\">\r\n    <td height=\"80\" align=\"center\">&nbsp;</td>\r\n    <td><img alt=\"\" src=\"方形图片标注",
       true},
      {"width attribute", Field::widthAttributeText, "\" height=\"", true},
      {"row tail with a fifth cell", Field::rowTailTemplate,
       "\"  /></td>\r\n    <td>&nbsp;</td>\r\n    <td>&nbsp;</td>\r\n    <td>库存</td>\r\n  </tr>", true},
      {"footer", Field::footerTemplate, "</table>\r\n<p>联系：旺旺</p>\r\n</body>\r\n</html>", true},
      // The image source is no longer the picture's name: no row can be matched by it.
      {"row head that looks in a sub-folder", Field::rowHeadTemplate,
       "  <tr>\r\n    <td height=\"104\">&nbsp;</td>\r\n    <td><img src=\"图/方形图片标注", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakePlatform platform;
    Program program{platform};
    program.sheet().write(c.field, c.text);
    platform.folders[folder + "\\*.*"] = {u"1.jpg", u"2.jpg"};
    for (int build = 0; build < 2; ++build) {
      platform.pickerAnswers.push_back(folder);
      program.build();
    }
    EXPECT_TRUE(platform.questions.empty() && platform.threeWayQuestions.empty()) << "its own page, built again";
    const Text own = platform.files[pagePath];
    EXPECT_EQ(own, programPage(program.sheet(), {"1.jpg", "2.jpg"}));

    // The first row's last blank cell filled in.
    Text filled = own;
    std::size_t second = filled.find("2.jpg");
    std::size_t blank = filled.rfind("&nbsp;", second);
    ASSERT_NE(blank, Text::npos);
    filled.replace(blank, 6, "已填");
    EXPECT_FALSE(isPristinePage(filled, program.sheet()));
    platform.files[pagePath] = filled;
    platform.pickerAnswers.push_back(folder);
    platform.threeWayAnswer = Answer::yes;
    platform.answer = true;
    program.build();
    EXPECT_EQ(platform.threeWayQuestions.size() + platform.questions.size(), 1u);
    EXPECT_EQ(platform.threeWayQuestions.size(), c.keeps ? 1u : 0u);
    EXPECT_EQ(platform.files[pagePath], c.keeps ? filled : own);
  }
}

}  // namespace
