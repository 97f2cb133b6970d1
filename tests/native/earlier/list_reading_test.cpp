// The filled-in page read as the list the pictures show: pages as the program, Word, WPS and
// LibreOffice Writer write them.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "pricelist/earlier/list_reading.h"
#include "tests/expected_page.h"
#include "tests/native/gbk_posix.h"

using namespace pricelist;

namespace {

using expected_page::page;
using expected_page::row;

constexpr std::uint32_t red = 0xFF0000;

TextRun plain(std::u16string t) { return {std::move(t), false, std::nullopt}; }
TextRun bold(std::u16string t) { return {std::move(t), true, std::nullopt}; }
TextRun coloured(std::u16string t, std::uint32_t rgb, bool isBold = false) { return {std::move(t), isBold, rgb}; }

Text fixture(const char* name) {
  std::ifstream in(std::string(PAGE_FIXTURES) + "/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  EXPECT_FALSE(bytes.str().empty()) << name;
  return bytes.str();
}

ListCell text(Runs runs, unsigned columns = 1) { return {std::move(runs), {}, columns}; }
ListCell text(const std::u16string& whole) { return text(whole.empty() ? Runs{} : Runs{plain(whole)}); }
ListCell picture(const std::u16string& name, bool inFolder = true) { return {{}, {{inFolder, name}}, 1}; }
ListRow pictureRow(ListCell number, ListCell shown, ListCell name, ListCell price) {
  return {{std::move(number), std::move(shown), std::move(name), std::move(price)}, false};
}
const ListRow programsHeader = {{text(u"序号"), text(u"图片"), text(u"名称"), text(u"价格")}, false};

std::string shown(const Runs& runs) {
  std::string out;
  for (const TextRun& r : runs) {
    out += "[";
    for (char16_t c : r.text) out += c < 0x80 ? std::string(1, static_cast<char>(c)) : "U+" + std::to_string(c);
    if (r.bold) out += " bold";
    if (r.colour) out += " #" + std::to_string(*r.colour);
    out += "]";
  }
  return out;
}

void expectSame(const ListReading& got, const ListReading& want) {
  EXPECT_EQ(shown(got.above), shown(want.above));
  EXPECT_EQ(got.header, want.header);
  ASSERT_EQ(got.rows.size(), want.rows.size());
  for (std::size_t i = 0; i < want.rows.size(); ++i) {
    SCOPED_TRACE("row " + std::to_string(i));
    ASSERT_EQ(got.rows[i].cells.size(), want.rows[i].cells.size());
    for (std::size_t k = 0; k < want.rows[i].cells.size(); ++k) {
      SCOPED_TRACE("cell " + std::to_string(k));
      EXPECT_EQ(shown(got.rows[i].cells[k].runs), shown(want.rows[i].cells[k].runs));
      EXPECT_EQ(got.rows[i].cells[k].pictures, want.rows[i].cells[k].pictures);
      EXPECT_EQ(got.rows[i].cells[k].columns, want.rows[i].cells[k].columns);
    }
    EXPECT_EQ(got.rows[i].heading, want.rows[i].heading);
  }
  EXPECT_EQ(shown(got.below), shown(want.below));
  EXPECT_EQ(got.pictureRows, want.pictureRows);
}

TEST(ListReading, PagesAsTheirWritersWriteThem) {
  // The program's own page as a seller fills it in in a browser's or Notepad's way: a title and a
  // note around the table, a heading row, an added column, bold and colour.
  Text program = page({row("1", "1.jpg", "<b>红色</b>连衣裙", "<font color=\"red\">99元</font>") +
                           "<tr><td colspan=\"4\"><strong>夏季新款</strong></td></tr>" +
                           row("&nbsp;", "a&amp;b.jpg", "裙子&nbsp; 长款<br />（大号）", "&nbsp;")});
  program.replace(program.find(" \r\n<table"), 1, "<p><b>2027 春季报价</b></p>\r\n<p>批发请联系</p>");
  program.replace(program.find("</table>") + 8, 0, "\r\n<p style=\"color:#f00\">价格 不含运费</p>");
  ListReading programReading{
      .above = {bold(u"2027 春季报价\n"), plain(u"批发请联系")},
      .header = programsHeader,
      .rows = {pictureRow(text(u"1"), picture(u"1.jpg"), text({bold(u"红色"), plain(u"连衣裙")}), text({coloured(u"99元", red)})),
               {{text({bold(u"夏季新款")}, 4)}, true},
               pictureRow(text(u""), picture(u"a&b.jpg"), text(u"裙子\u00A0 长款\n（大号）"), text(u""))},
      .below = {coloured(u"价格 不含运费", red)},
      .pictureRows = 2,
  };

  // Word's "Web Page": a paragraph and spans in every cell, bold with Word's own weight beside it,
  // the picture both as VML in a comment and as an <img>.
  ListReading word{
      .above = {},
      .header = programsHeader,
      .rows = {pictureRow(text(u"1"), picture(u"1.jpg"), text({plain(u"红色"), bold(u"连衣裙")}), text(u"99元")),
               pictureRow(text(u""), picture(u"2.jpg"), text(u"第一行\n第二行"), text(u"")),
               pictureRow(text(u"3"), picture(u"图 3.jpg"), text(u"A&B\u00A0\"\u5586"), text(u"10.5元")),
               pictureRow(text(u"4"), picture(u"a&b.jpg"), text(u""), text(u"面议\n(电话)"))},
      .below = {},
      .pictureRows = 4,
  };

  // WPS's web page, UTF-8: colour on <font>, bold in a style, sources as a file: URL, percent
  // encoding and a Windows path; a script and a style sheet that hold what looks like cells.
  ListReading wps{
      .above = {},
      .header = programsHeader,
      .rows = {pictureRow(text(u"1"), picture(u"1.jpg"), text({coloured(u"茶杯", red, true), plain(u"\u00A0\u00A0青花")}), text(u"￥15.00")),
               pictureRow(text(u""), picture(u"2.jpg"), text(u"碗\n（大号）"), text(u"")),
               pictureRow(text(u"3"), picture(u"图 3.jpg"), text(u"盘子"), text(u"8元")),
               pictureRow(text(u"4"), picture(u"a&b.jpg"), text(u"<勺子> & 筷子"), text(u"2元"))},
      .below = {},
      .pictureRows = 4,
  };

  // LibreOffice Writer's "HTML (StarWriter)", UTF-8: <col> lines, <p> and <br/> in every cell, a
  // column the seller inserted, a colour as a style on <font>.
  Text writer = testing_support::convert(
      "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">\n<html><head>\n"
      "<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\"/>\n<title>价目表</title>\n"
      "<style type=\"text/css\">p { margin-bottom: 0.25cm }</style></head>\n"
      "<body lang=\"zh-CN\" dir=\"ltr\"><p align=\"center\"><font size=\"5\"><b>新品报价单</b></font></p>\n"
      "<table width=\"563\" cellpadding=\"2\" cellspacing=\"2\">\n\t<col width=\"42\"/>\n\t<col width=\"93\"/>\n"
      "\t<tr valign=\"top\">\n\t\t<td width=\"42\" height=\"34\"><p>序号</p></td>\n\t\t<td><p>图片</p></td>\n"
      "\t\t<td><p>名称</p></td>\n\t\t<td><p>颜色</p></td>\n\t\t<td><p>价格</p></td>\n\t</tr>\n"
      "\t<tr valign=\"top\">\n\t\t<td height=\"104\"><p><br/>\n\t\t\t</p></td>\n"
      "\t\t<td><p><img src=\"%E5%9B%BE%201.png\" name=\"图像1\" align=\"bottom\" width=\"100\" height=\"75\" border=\"0\"/>\n"
      "\t\t\t</p></td>\n\t\t<td><p>龘犇 <span style=\"font-weight: bold\">堃</span></p></td>\n"
      "\t\t<td><p><font color=\"#c9211e\">红</font></p></td>\n\t\t<td><p>￥12</p></td>\n\t</tr>\n</table>\n"
      "<p style=\"margin-bottom: 0cm\"><br/>\n</p>\n<p>备注：<font style=\"color: rgb(0, 0, 255)\">包邮</font></p>\n"
      "</body>\n</html>",
      "GBK", "UTF-8");
  ListReading writerReading{
      .above = {bold(u"新品报价单")},
      .header = ListRow{{text(u"序号"), text(u"图片"), text(u"名称"), text(u"颜色"), text(u"价格")}, false},
      .rows = {{{text(u""), picture(u"图 1.png"), text({plain(u"龘犇 "), bold(u"堃")}), text({coloured(u"红", 0xC9211E)}), text(u"￥12")}, false}},
      .below = {plain(u"备注："), coloured(u"包邮", 0x0000FF)},
      .pictureRows = 1,
  };

  struct Case {
    const char* what;
    Text bytes;
    ListReading reading;
  } cases[] = {
      {"the program's own", program, programReading},
      {"Word", fixture("word-linked-pictures.html"), word},
      {"WPS", fixture("wps.html"), wps},
      {"LibreOffice Writer", writer, writerReading},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::GbkPlatform codec;
    std::optional<ListReading> got = readList(c.bytes, codec, u"C:\\图片");
    ASSERT_TRUE(got);
    expectSame(*got, c.reading);
  }
}

TEST(ListReading, WhatIsNoListOfPictures) {
  testing_support::GbkPlatform codec;
  // Pictures Word moved into a folder of its own are no files of the page's folder, and pictures
  // elsewhere keep their address.
  std::optional<ListReading> moved = readList(fixture("word-pictures-moved.html"), codec, u"C:\\图片");
  ASSERT_TRUE(moved);
  ASSERT_EQ(moved->pictureRows, 4u);
  EXPECT_EQ(moved->rows[0].cells[1].pictures, (std::vector<ListPicture>{{false, u"报价单.files/image001.jpg"}}));
  std::optional<ListReading> web =
      readList("<table><tr><td><img src=\"https://shop.example/a.jpg\"></td></tr></table>", codec, u"C:\\图片");
  ASSERT_TRUE(web);
  EXPECT_EQ(web->rows[0].cells[0].pictures, (std::vector<ListPicture>{{false, u"https://shop.example/a.jpg"}}));

  // A page without a picture row: its tables are lines of text, and there are no rows.
  std::optional<ListReading> none =
      readList("<p>标题</p><table><tr><td>序号</td><td>名称</td></tr><tr><td>1</td><td>茶杯</td></tr></table>", codec, u"C:\\");
  ASSERT_TRUE(none);
  EXPECT_EQ(none->pictureRows, 0u);
  EXPECT_TRUE(none->rows.empty());
  EXPECT_FALSE(none->header);
  EXPECT_EQ(plainText(none->above), u"标题\n序号 名称\n1 茶杯");

  // The list's table is the first one with a picture; the rows before it come as text above.
  std::optional<ListReading> second = readList(
      "<table><tr><td>说明</td></tr></table><table><tr><td>图片</td></tr><tr><td><img src=\"1.jpg\"></td></tr></table>",
      codec, u"C:\\");
  ASSERT_TRUE(second);
  EXPECT_EQ(plainText(second->above), u"说明");
  EXPECT_EQ(second->pictureRows, 1u);

  std::string name;
  EXPECT_FALSE(readList("<meta charset=\"koi8-r\"><table></table>", codec, u"C:\\", &name));
  EXPECT_EQ(name, "koi8-r");
}

}  // namespace
