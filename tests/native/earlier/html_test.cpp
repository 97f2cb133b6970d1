// The tokenizer against the WHATWG rules for what it reads, and the rows read from its tokens.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "pricelist/earlier/earlier_page.h"
#include "pricelist/earlier/html.h"
#include "tests/native/gbk_posix.h"

using namespace pricelist;

namespace {

std::string utf8(std::u32string_view s) {
  std::string out;
  for (char32_t c : s) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      char buffer[16];
      std::snprintf(buffer, sizeof buffer, "{%X}", static_cast<unsigned>(c));
      out += buffer;
    }
  }
  return out;
}

// The tokens as one line: <name a="v"/> </name> "text" raw"text" !comment! DOCTYPE(...)
std::string summary(std::u32string_view input) {
  std::string out;
  for (const html::Token& t : html::tokenize(input)) {
    if (!out.empty()) out += ' ';
    switch (t.kind) {
      case html::Token::startTag:
        out += "<" + utf8(t.name);
        for (const html::Attribute& a : t.attributes) out += " " + utf8(a.name) + "=\"" + utf8(a.value) + "\"";
        out += t.selfClosing ? "/>" : ">";
        break;
      case html::Token::endTag: out += "</" + utf8(t.name) + ">"; break;
      case html::Token::text: out += "\"" + utf8(t.data) + "\""; break;
      case html::Token::rawText: out += "raw\"" + utf8(t.data) + "\""; break;
      case html::Token::comment: out += "!" + utf8(t.data) + "!"; break;
      case html::Token::doctype: out += "DOCTYPE(" + utf8(t.data) + ")"; break;
    }
  }
  return out;
}

TEST(Tokenizer, FollowsTheStandardForTagsAttributesAndText) {
  struct Case {
    std::u32string input;
    std::string tokens;
  } cases[] = {
      {U"<p>a</p>", "<p> \"a\" </p>"},
      {U"<TD WIDTH=42 Style='x'>", "<td width=\"42\" style=\"x\">"},
      {U"<img src=1.jpg>", "<img src=\"1.jpg\">"},
      {U"<img src=a.jpg/>", "<img src=\"a.jpg/\">"},  // the slash belongs to an unquoted value
      {U"<img src=\"a.jpg\"/>", "<img src=\"a.jpg\"/>"},
      {U"<br/><br />", "<br/> <br/>"},
      {U"<a b='x'c d e = \"f\">", "<a b=\"x\" c=\"\" d=\"\" e=\"f\">"},
      {U"<a b=1 b=2>", "<a b=\"1\">"},
      {U"<a =b>", "<a =b=\"\">"},
      {U"<a b=>", "<a b=\"\">"},
      {U"<a/b>", "<a b=\"\">"},
      {U"</td class=x>", "</td>"},
      {U"a<b", "\"a\""},  // the input ends inside a tag, which is dropped
      {U"a<b c=\"d", "\"a\""},
      {U"a < b <3 <", "\"a < b <3 <\""},
      {U"</>x", "\"x\""},
      {U"</", "\"</\""},
      {U"a\r\nb\rc", "\"a\nb\nc\""},
      {std::u32string(U"<a\0b>", 5), "<a{FFFD}b>"},
      {U"<p\r\nclass=x>", "<p class=\"x\">"},
  };
  for (const Case& c : cases) EXPECT_EQ(summary(c.input), c.tokens) << utf8(c.input);
}

TEST(Tokenizer, ResolvesCharacterReferencesAsTheStandardDoes) {
  struct Case {
    std::u32string input;
    std::string tokens;
  } cases[] = {
      {U"&amp;&lt;&gt;&quot;&apos;&nbsp;", "\"&<>\"'{A0}\""},
      {U"&amp &lt x&gtx", "\"& < x>x\""},  // old names without their semicolon
      {U"&notit; &notin;", "\"{AC}it; {2209}\""},
      {U"&AMP; &Amp;", "\"& &Amp;\""},
      {U"&bogus; & &; &#; &#x; &#xg;", "\"&bogus; & &; &#; &#x; &#xg;\""},
      {U"&#65;&#x41;&#X41&#0065", "\"AAAA\""},
      {U"&#0; &#xD800; &#x110000; &#99999999999999999999;", "\"{FFFD} {FFFD} {FFFD} {FFFD}\""},
      {U"&#128;&#x9F;&#x81;", "\"{20AC}{178}{81}\""},
      {U"&#21894;&#x1F600;", "\"{5586}{1F600}\""},
      {U"&copyx &copy;", "\"{A9}x {A9}\""},
      // In an attribute, an old name followed by "=" or a letter stays as it is: an address.
      {U"<a href=\"?a=1&copy=2&amp;b&copyx&copy;\">", "<a href=\"?a=1&copy=2&b&copyx{A9}\">"},
      {U"<img src=a&amp;b.jpg alt='&lt'>", "<img src=\"a&b.jpg\" alt=\"<\">"},
  };
  for (const Case& c : cases) EXPECT_EQ(summary(c.input), c.tokens) << utf8(c.input);
  EXPECT_EQ(utf8(html::resolveReferences(U"a&amp;b&#x1F600;.jpg")), "a&b{1F600}.jpg");
}

TEST(Tokenizer, CommentsDoctypesAndRawText) {
  struct Case {
    std::u32string input;
    std::string tokens;
  } cases[] = {
      {U"<!-- a -->b", "! a ! \"b\""},
      {U"<!---->", "!!"},
      {U"<!-->x", "!! \"x\""},
      {U"<!--->x", "!! \"x\""},
      {U"<!-- a -- b -->", "! a -- b !"},
      {U"<!--a--->", "!a-!"},
      {U"<!--a--!>b", "!a! \"b\""},
      {U"<!--a--!b-->", "!a--!b!"},
      {U"<!-- <td> -->", "! <td> !"},
      {U"<!-- not closed <td>", "! not closed <td>!"},
      {U"<!--[if gte vml 1]><v:imagedata src=\"x.jpg\"/><![endif]-->", "![if gte vml 1]><v:imagedata src=\"x.jpg\"/><![endif]!"},
      {U"<![if !vml]><img src=\"a.jpg\"><![endif]>", "![if !vml]! <img src=\"a.jpg\"> ![endif]!"},
      {U"<?xml version=\"1.0\"?><p>", "!?xml version=\"1.0\"?! <p>"},
      {U"</ x>", "! x!"},
      {U"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0//EN\">", "DOCTYPE( html PUBLIC \"-//W3C//DTD XHTML 1.0//EN\")"},
      {U"<style>td{} a<b>c</td></style>d", "<style> raw\"td{} a<b>c</td>\" </style> \"d\""},
      {U"<script>if (a<b) x(\"<td>\")</scripty></SCRIPT >", "<script> raw\"if (a<b) x(\"<td>\")</scripty>\" </script>"},
      {U"<style>never closed <td>", "<style> raw\"never closed <td>\""},
      {U"<title>a&amp;<b></title>", "<title> \"a&<b>\" </title>"},
      {U"<plaintext></plaintext>", "<plaintext> raw\"</plaintext>\""},
  };
  for (const Case& c : cases) EXPECT_EQ(summary(c.input), c.tokens) << utf8(c.input);
}

TEST(Tokenizer, TokensSayWhereTheyStand) {
  std::u32string input = U"ab<td x=1>&amp;<!--c--></td>";
  std::vector<html::Token> tokens = html::tokenize(input);
  ASSERT_EQ(tokens.size(), 5u);
  std::size_t at = 0;
  for (const html::Token& t : tokens) {
    EXPECT_EQ(t.begin, at);
    at = t.end;
  }
  EXPECT_EQ(at, input.size());
  EXPECT_EQ(input.substr(tokens[1].begin, tokens[1].end - tokens[1].begin), U"<td x=1>");
}

std::string cells(std::u32string_view page) {
  std::string out;
  for (const TableRow& row : tableRows(page)) {
    out += row.covered ? "[covered" : "[";
    for (const TableCell& cell : row.cells) {
      out += "(" + utf8(toUtf32(cell.text));
      for (const std::u32string& s : cell.sources) out += " img:" + utf8(s);
      out += cell.irregular ? " irregular)" : ")";
    }
    out += "]";
  }
  return out;
}

TEST(TableRows, CellsAsAReaderSeesThem) {
  struct Case {
    std::u32string page;
    std::string rows;
  } cases[] = {
      {U"<table><tr><td>a</td><td>b</td></tr></table>", "[(a)(b)]"},
      {U"<table><tr><td>a<td>b<tr><th>c</table>", "[(a)(b)][(c)]"},  // ends implied
      {U"<table><td>a</td></table>", "[(a)]"},
      {U"x<td>y</td><tr>z", ""},  // no table
      {U"<table>text<tr>between<td>in</td>after</tr></table>", "[(in)]"},  // a browser moves "after" out of the table
      {U"<table><tr><td>  a \r\n\t b  </td></tr></table>", "[(a b)]"},
      {U"<table><tr><td><p>1</p><p>2</p><div>3<br>4</div></td></tr></table>", "[(1\n2\n3\n4)]"},
      {U"<table><tr><td>a<br><br>b<br></td></tr></table>", "[(a\n\nb)]"},
      {U"<table><tr><td><p>a<br></p><p>b</p></td></tr></table>", "[(a\nb)]"},
      {U"<table><tr><td><p>&nbsp;</p><p> &nbsp;a&nbsp;&nbsp;b&nbsp;</p><p>&nbsp;</p></td></tr></table>", "[(a{A0}{A0}b)]"},
      {U"<table><tr><td><span>红</span><b>色</b> <font>裙</font></td></tr></table>", "[({7EA2}{8272} {88D9})]"},
      {U"<table><tr><td><img src=\"a.jpg\"><img></td></tr></table>", "[( img:a.jpg img:)]"},
      {U"<table><tr><td><style>p{}</style><!--c-->x</td></tr></table>", "[(x)]"},
      {U"<table><tr><td colspan=2>a</td><td colspan=\" 1\">b</td><td rowspan=2>c</td></tr><tr><td>d</td></tr><tr><td>e</td></tr></table>",
       "[(a irregular)(b)(c irregular)][covered(d)][(e)]"},
      {U"<table><tr><td>a<table><tr><td>b</td></tr></table>c</td></tr></table>", "[(ac irregular)][(b)]"},
  };
  for (const Case& c : cases) EXPECT_EQ(cells(c.page), c.rows) << utf8(c.page);
}

// The rows as they come, one by one.
struct TakenRows : RowSink {
  std::vector<TableRow> rows;
  void take(TableRow& row) override { rows.push_back(row); }
  void restart() override { rows.clear(); }
};

// Code page 936 as some Windows read it: '?' for a byte pair it has no character for. The markup
// could take that for its own, so a page holding one is read once more, decoded whole.
struct QuestionMarkGbk : testing_support::GbkPlatform {
  std::u16string fromGbk(std::string_view bytes) override {
    std::u16string out = GbkPlatform::fromGbk(bytes);
    std::replace(out.begin(), out.end(), u'\uFFFD', u'?');
    return out;
  }
};

// A page is read from its bytes, each run of non-ASCII bytes decoded on its own: what it reads
// is what reading the page decoded whole reads, also where a GBK trail byte is a letter or a
// backslash beside the markup, and where the bytes are no regular GBK (then decoded whole). The
// rows handed over one by one as they are read are the same rows, in the same order.
TEST(EarlierPage, ReadFromItsBytesAsFromItsCharacters) {
  std::vector<std::string> pages = {
      "<table><tr><td>乗</td><td><img src=\"乗A.jpg\"></td></tr></table>",
      "<table><tr><td>\x81" "A&amp;\x81\x40<br>B</td><td>&copy\xB0\xA1 &#x41;\xB0\xA1</td></tr></table>",
      "<p>前</p><table><tr><td\xB0\xA1>1</td><td class=\"\xB0\xA1\" title=\xB0\xA1x>y</td></tr></table>后",
      "<style>\xB0\xA1</style><title>\xB0\xA1</title><!--\xB0\xA1-->\r\n<!DOCTYPE \xB0\xA1>"
      "<table><tr><td><b>粗\r\n体</b></td></tr></table>",
      "<table><tr><td>\xB0</td><td>\x81\x7F</td></tr></table>",  // a lead byte without its trail byte
      "<table><tr><td>x</td></tr></table>\xFE",                      // the page ends after a lead byte
      "<table><tr><td>\x80\xFF</td></tr></table>",
      "<meta charset=\"gbk\"><table><tr><td>\xE4\xB8\xAD</td></tr></table>",  // UTF-8 under a GBK meta
      "<meta charset=\"utf-8\"><table><tr><td>\xB0\xA1</td></tr></table>",   // GBK under a UTF-8 meta
      "<table><tr><td>\xE4\xB8\xAD\xF0\x9F\x98\x80</td></tr></table>",
      "\xEF\xBB\xBF<table><tr><td>\xE4\xB8\xAD</td></tr></table>",
      "<meta charset=\"gb18030\"><table><tr><td>\x81\x30\x81\x30</td></tr></table>",
      // Rows of a table inside a cell begin after the row around them and end before it.
      "<table><tr><td>a<table><tr><td>b</td></tr><tr><td>c<table><tr><td>d</table></td></tr></table>e</td><td>f</td></tr>"
      "<tr><td>g</td></tr></table><p>h</p><table><tr><td>i</td></tr></table>",
      // A pair without a character after rows already read.
      "<table><tr><td>a</td></tr><tr><td>b\xA1\x40</td><td><img src=\"\xA1\x40.jpg\"></td></tr><tr><td>c</td></tr></table>",
  };
  for (const char* fixture : {"word-linked-pictures.html", "word-pictures-moved.html", "wps.html"}) {
    std::ifstream in(std::string(PAGE_FIXTURES) + "/" + fixture, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    ASSERT_FALSE(bytes.str().empty()) << fixture;
    pages.push_back(bytes.str());
  }
  // A large page is decoded from a table of every character; a trail byte that is a letter,
  // 0x80 and 0xFF among them.
  std::string large = "<table>";
  while (large.size() < 100 * 1024) large += "<tr><td>乗A\x81\x40\x80\xFF 夏季</td><td><img src=\"乗.jpg\"></td></tr>";
  pages.push_back(large + "</table>");
  testing_support::GbkPlatform gbk;
  QuestionMarkGbk questionMarks;
  for (TextCodec* codec : std::initializer_list<TextCodec*>{&gbk, &questionMarks})
    for (const std::string& page : pages) {
      std::optional<std::u32string> characters = decodePage(page, *codec, nullptr);
      std::optional<PageText> read = readEarlierPage(page, *codec, nullptr);
      TakenRows taken;
      std::optional<PageText> streamed = readEarlierPage(page, *codec, nullptr, taken);
      ASSERT_TRUE(characters && read && streamed) << testing::PrintToString(page);
      PageText whole = readPage(*characters);
      EXPECT_FALSE(whole.rows.empty()) << testing::PrintToString(page);
      EXPECT_EQ(read->rows, whole.rows) << testing::PrintToString(page);
      EXPECT_EQ(read->outside, whole.outside) << testing::PrintToString(page);
      EXPECT_EQ(taken.rows, whole.rows) << testing::PrintToString(page);
      EXPECT_TRUE(streamed->rows.empty());
      EXPECT_EQ(streamed->outside, whole.outside) << testing::PrintToString(page);
    }
  testing_support::GbkPlatform platform;
  std::string unreadable;
  EXPECT_FALSE(readEarlierPage("<meta charset=\"koi8-r\"><table></table>", platform, &unreadable));
  EXPECT_EQ(unreadable, "koi8-r");
}

}  // namespace
