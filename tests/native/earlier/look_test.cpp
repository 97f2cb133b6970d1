// How a piece of an earlier page's text looks, read from the markup of each word processor, and the
// clean markup it is written back in.
#include "pricelist/earlier/look.h"

#include <gtest/gtest.h>

#include "tests/native/gbk_posix.h"

using namespace pricelist;

namespace {

Look styled(std::u32string_view style) {
  Look look;
  addDeclarations(look, style);
  return look;
}

Look bold() {
  Look l;
  l.bold = true;
  return l;
}

TEST(Look, IsReadFromEachWordProcessorsStyles) {
  struct Case {
    const char* what;
    std::u32string_view style;
    Look look;
  } cases[] = {
      {"Word's font size", U"font-size:14.0pt", {.size = "14pt"}},
      {"WPS's font size and colour",
       U"mso-spacerun:'yes';font-family:宋体;mso-ascii-font-family:Calibri;font-size:10.5000pt;color:rgb(255,0,0);",
       {.colour = "#ff0000", .size = "10.5pt", .font = u"宋体"}},
      {"Word's highlight", U"background:yellow;mso-highlight:yellow", {.background = "#ffff00"}},
      {"WPS's highlight", U"background:rgb(255,255,0);mso-highlight:rgb(255,255,0);", {.background = "#ffff00"}},
      {"Writer's background and size", U"background: #ffff00; font-size: 14pt", {.background = "#ffff00", .size = "14pt"}},
      {"a shorthand background", U"background: url(x.png) #FF0 no-repeat", {.background = "#ffff00"}},
      {"bold, italics, underline", U"font-weight:bold;font-style:italic;text-decoration:underline;text-underline:single",
       {.bold = true, .italic = true, .underline = true}},
      {"bold by its weight", U"font-weight: 700", {.bold = true}},
      {"Word's weight for other scripts is not bold", U"mso-bidi-font-weight:normal", {}},
      {"Word's list spacer says nothing", U"font:7.0pt \"Times New Roman\"", {}},
      {"a face in quotes, then others", U"font-family:'Microsoft YaHei', 宋体, sans-serif", {.font = u"Microsoft YaHei"}},
      {"the face of Chinese text apart from Latin letters'", U"font-family:Calibri;mso-fareast-font-family:宋体;mso-ascii-font-family:Arial",
       {.font = u"宋体"}},
      {"the same the other way round", U"mso-fareast-font-family:宋体;font-family:Calibri", {.font = u"宋体"}},
      {"a face that would end the attribute", U"font-family:a\"b", {}},
      {"sizes told otherwise", U"font-size:large;font-size:120%", {}},
      {"what the program has no use for", U"margin:0cm;text-align:center;mso-list:l0 level1 lfo1;color:windowtext", {}},
      {"a colour it cannot read", U"color:hsl(0, 100%, 50%)", {}},
      {"a colour of three numbers, spaced", U"color: rgb( 0 , 128,255 )", {.colour = "#0080ff"}},
      {"numbers beyond a byte, or too few", U"color:rgb(256,0,0);background:rgb(1,2)", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(styled(c.style), c.look);
  }
  // Declared later, taken away.
  Look l = bold();
  addDeclarations(l, U"font-weight:normal");
  EXPECT_FALSE(l.bold);
  l.background = "#ffff00";
  addDeclarations(l, U"background: transparent");
  EXPECT_TRUE(l.plain());
}

TEST(Look, IsGivenByElements) {
  struct Case {
    Element element;
    Look look;
  } cases[] = {
      {{.tag = "b"}, {.bold = true}},
      {{.tag = "strong"}, {.bold = true}},
      {{.tag = "i"}, {.italic = true}},
      {{.tag = "em"}, {.italic = true}},
      {{.tag = "u"}, {.underline = true}},
      {{.tag = "span", .style = U"color:#C00000"}, {.colour = "#c00000"}},
      {{.tag = "font", .color = U"#FF0000", .size = U"4", .face = U"黑体"}, {.colour = "#ff0000", .size = "14pt", .font = u"黑体"}},
      {{.tag = "font", .size = U"+1"}, {}},
      {{.tag = "a", .href = U"https://item.taobao.com/item.htm?id=1&x=2"}, {.link = u"https://item.taobao.com/item.htm?id=1&x=2"}},
      {{.tag = "a", .href = U"mailto:shop@example.com"}, {.link = u"mailto:shop@example.com"}},
      {{.tag = "a", .href = U"javascript:alert(1)"}, {}},
      {{.tag = "a", .href = U"file:///C:/x.html"}, {}},
      {{.tag = "a", .href = U"#top"}, {}},
      {{.tag = "p", .style = U"font-weight:bold"}, {.bold = true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element.tag);
    EXPECT_EQ(within({}, c.element), c.look);
  }
  // Inside a bold run, a colour adds to it.
  Look red = within(bold(), {.tag = "font", .color = U"red"});
  EXPECT_TRUE(red.bold);
  EXPECT_EQ(red.colour, "#ff0000");
}

TEST(Look, IsWrittenBackInTheSameCleanFormEveryTime) {
  testing_support::GbkPlatform codec;
  struct Case {
    const char* what;
    std::vector<TextPiece> pieces;
    Text markup;
  } cases[] = {
      {"plain text, escaped, with its line breaks", {{u"A&B <大>\n第二行", {}}}, "A&amp;B &lt;大&gt;<br />第二行"},
      {"runs that look alike are one", {{u"红色", bold()}, {u"连衣裙", bold()}, {u" 新款", {}}}, "<b>红色连衣裙</b> 新款"},
      {"everything at once, in one order",
       {{u"热卖",
         {.bold = true, .italic = true, .underline = true, .colour = "#ff0000", .background = "#ffff00", .size = "14pt",
          .font = u"黑体", .link = u"https://shop.example.com/a?b=1&c=\"2\""}}},
       "<a href=\"https://shop.example.com/a?b=1&amp;c=&quot;2&quot;\"><span style=\"color: #ff0000; background-color: "
       "#ffff00; font-size: 14pt; font-family: 黑体;\"><b><i><u>热卖</u></i></b></span></a>"},
      {"a size alone", {{u"小字", {.size = "10.5pt"}}}, "<span style=\"font-size: 10.5pt;\">小字</span>"},
      {"nothing", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Text out;
    appendPieces(out, c.pieces, codec);
    EXPECT_EQ(out, c.markup);
  }
}

}  // namespace
