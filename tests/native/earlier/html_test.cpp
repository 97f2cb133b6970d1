// The tokenizer against the WHATWG rules for what it reads, and the rows read from its tokens.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "pricelist/earlier/characters.h"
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

// The characters a token's bytes stand for, as the standard gives them: references resolved in
// text and values, line breaks as LF; in names and values NUL as U+FFFD, names in lower case.
std::u32string resolved(std::string_view raw, bool inAttribute) {
  std::u32string out;
  for (std::size_t i = 0; i < raw.size();) {
    char32_t c = static_cast<unsigned char>(raw[i]);
    if (c == '&') {
      html::Reference r = html::reference(raw, i + 1, inAttribute);
      out += r.code;
      i = r.end == i + 1 ? i + 1 : r.end;
      continue;
    }
    if (c == '\r') {
      c = '\n';
      if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
    }
    out += c == 0 && inAttribute ? 0xFFFD : c;
    ++i;
  }
  return out;
}
std::u32string name(std::string_view raw) {
  std::u32string out;
  for (char c : raw) out += c == 0 ? 0xFFFD : c >= 'A' && c <= 'Z' ? c + 32 : static_cast<unsigned char>(c);
  return out;
}

// The tokens as one line: <name a="v"/> </name> "text" raw"text" !comment! DOCTYPE(...)
std::string summary(std::string_view input) {
  std::string out;
  html::Tokenizer tokens(input);
  while (const html::Token* token = tokens.next()) {
    const html::Token& t = *token;
    if (!out.empty()) out += ' ';
    auto raw = [](std::string_view bytes) { return utf8(std::u32string(bytes.begin(), bytes.end())); };
    switch (t.kind) {
      case html::Token::startTag:
        out += "<" + utf8(name(t.name));
        for (const html::Attribute& a : t.attributes) out += " " + utf8(name(a.name)) + "=\"" + utf8(resolved(a.value, true)) + "\"";
        out += t.selfClosing ? "/>" : ">";
        break;
      case html::Token::endTag: out += "</" + utf8(name(t.name)) + ">"; break;
      case html::Token::text: out += "\"" + utf8(resolved(t.data, false)) + "\""; break;
      case html::Token::rawText: out += "raw\"" + raw(t.data) + "\""; break;
      case html::Token::comment: out += "!" + raw(t.data) + "!"; break;
      case html::Token::doctype: out += "DOCTYPE(" + raw(t.data) + ")"; break;
    }
  }
  return out;
}

TEST(Tokenizer, FollowsTheStandardForTagsAttributesAndText) {
  struct Case {
    std::string input;
    std::string tokens;
  } cases[] = {
      {"<p>a</p>", "<p> \"a\" </p>"},
      {"<TD WIDTH=42 Style='x'>", "<td width=\"42\" style=\"x\">"},
      {"<img src=1.jpg>", "<img src=\"1.jpg\">"},
      {"<img src=a.jpg/>", "<img src=\"a.jpg/\">"},  // the slash belongs to an unquoted value
      {"<img src=\"a.jpg\"/>", "<img src=\"a.jpg\"/>"},
      {"<br/><br />", "<br/> <br/>"},
      {"<a b='x'c d e = \"f\">", "<a b=\"x\" c=\"\" d=\"\" e=\"f\">"},
      {"<a b=1 b=2>", "<a b=\"1\">"},
      {"<a =b>", "<a =b=\"\">"},
      {"<a b=>", "<a b=\"\">"},
      {"<a/b>", "<a b=\"\">"},
      {"</td class=x>", "</td>"},
      {"a<b", "\"a\""},  // the input ends inside a tag, which is dropped
      {"a<b c=\"d", "\"a\""},
      {"a < b <3 <", "\"a < b <3 <\""},
      {"</>x", "\"x\""},
      {"</", "\"</\""},
      {"a\r\nb\rc", "\"a\nb\nc\""},
      {std::string("<a\0b>", 5), "<a{FFFD}b>"},
      {"<p\r\nclass=x>", "<p class=\"x\">"},
  };
  for (const Case& c : cases) EXPECT_EQ(summary(c.input), c.tokens) << c.input;
}

TEST(Tokenizer, ResolvesCharacterReferencesAsTheStandardDoes) {
  struct Case {
    std::string input;
    std::string tokens;
  } cases[] = {
      {"&amp;&lt;&gt;&quot;&apos;&nbsp;", "\"&<>\"'{A0}\""},
      {"&amp &lt x&gtx", "\"& < x>x\""},  // old names without their semicolon
      {"&notit; &notin;", "\"{AC}it; {2209}\""},
      {"&AMP; &Amp;", "\"& &Amp;\""},
      {"&bogus; & &; &#; &#x; &#xg;", "\"&bogus; & &; &#; &#x; &#xg;\""},
      {"&#65;&#x41;&#X41&#0065", "\"AAAA\""},
      {"&#0; &#xD800; &#x110000; &#99999999999999999999;", "\"{FFFD} {FFFD} {FFFD} {FFFD}\""},
      {"&#128;&#x9F;&#x81;", "\"{20AC}{178}{81}\""},
      {"&#21894;&#x1F600;", "\"{5586}{1F600}\""},
      {"&copyx &copy;", "\"{A9}x {A9}\""},
      // In an attribute, an old name followed by "=" or a letter stays as it is: an address.
      {"<a href=\"?a=1&copy=2&amp;b&copyx&copy;\">", "<a href=\"?a=1&copy=2&b&copyx{A9}\">"},
      {"<img src=a&amp;b.jpg alt='&lt'>", "<img src=\"a&b.jpg\" alt=\"<\">"},
  };
  for (const Case& c : cases) EXPECT_EQ(summary(c.input), c.tokens) << c.input;
  EXPECT_EQ(utf8(html::resolveReferences(U"a&amp;b&#x1F600;.jpg")), "a&b{1F600}.jpg");
}

TEST(Tokenizer, CommentsDoctypesAndRawText) {
  struct Case {
    std::string input;
    std::string tokens;
  } cases[] = {
      {"<!-- a -->b", "! a ! \"b\""},
      {"<!---->", "!!"},
      {"<!-->x", "!! \"x\""},
      {"<!--->x", "!! \"x\""},
      {"<!-- a -- b -->", "! a -- b !"},
      {"<!--a--->", "!a-!"},
      {"<!--a--!>b", "!a! \"b\""},
      {"<!--a--!b-->", "!a--!b!"},
      {"<!-- <td> -->", "! <td> !"},
      {"<!-- not closed <td>", "! not closed <td>!"},
      {"<!--[if gte vml 1]><v:imagedata src=\"x.jpg\"/><![endif]-->", "![if gte vml 1]><v:imagedata src=\"x.jpg\"/><![endif]!"},
      {"<![if !vml]><img src=\"a.jpg\"><![endif]>", "![if !vml]! <img src=\"a.jpg\"> ![endif]!"},
      {"<?xml version=\"1.0\"?><p>", "!?xml version=\"1.0\"?! <p>"},
      {"</ x>", "! x!"},
      {"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0//EN\">", "DOCTYPE( html PUBLIC \"-//W3C//DTD XHTML 1.0//EN\")"},
      {"<style>td{} a<b>c</td></style>d", "<style> raw\"td{} a<b>c</td>\" </style> \"d\""},
      {"<script>if (a<b) x(\"<td>\")</scripty></SCRIPT >", "<script> raw\"if (a<b) x(\"<td>\")</scripty>\" </script>"},
      {"<style>never closed <td>", "<style> raw\"never closed <td>\""},
      {"<title>a&amp;<b></title>", "<title> \"a&<b>\" </title>"},
      {"<plaintext></plaintext>", "<plaintext> raw\"</plaintext>\""},
  };
  for (const Case& c : cases) EXPECT_EQ(summary(c.input), c.tokens) << c.input;
}

// Views into the input, one after the other, and the bytes of the markup they stand for.
TEST(Tokenizer, TokensSayWhereTheyStand) {
  std::string input = "ab<td x=1>&amp;<!--c--></td>";
  html::Tokenizer tokenizer(input);
  std::vector<html::Token> tokens;
  while (const html::Token* t = tokenizer.next()) tokens.push_back(*t);
  ASSERT_EQ(tokens.size(), 5u);
  std::size_t at = 0;
  for (const html::Token& t : tokens) {
    EXPECT_EQ(t.begin, at);
    at = t.end;
  }
  EXPECT_EQ(at, input.size());
  EXPECT_EQ(input.substr(tokens[1].begin, tokens[1].end - tokens[1].begin), "<td x=1>");
  EXPECT_EQ(tokens[1].name.data(), input.data() + 3);
  EXPECT_EQ(tokens[1].attributes[0].value.data(), input.data() + 8);
  EXPECT_EQ(tokens[2].data, "&amp;");
  EXPECT_EQ(tokens[3].data, "c");
}

std::u32string characters(std::string_view form) {
  testing_support::GbkPlatform platform;
  return toUtf32(formCharacters(form, platform));
}

std::string cells(std::string_view page) {
  testing_support::GbkPlatform platform;
  std::string out;
  std::optional<PageText> read = readEarlierPage(page, platform, nullptr);
  if (!read) return "unreadable";
  for (const TableRow& row : read->rows) {
    out += "[";
    for (std::size_t c : row.coveredColumns) out += "covered" + std::to_string(c);
    for (std::size_t i = 0; i < row.cells.size(); ++i) {
      const TableCell& cell = row.cells[i];
      out += "(" + utf8(characters(cell.text));
      for (const std::u16string& s : cell.sources) out += " img:" + utf8(toUtf32(s));
      // Where it stands in the grid, where that is not where its place among the cells puts it.
      if (cell.column != i) out += " @" + std::to_string(cell.column);
      if (cell.columns != 1) out += " columns" + std::to_string(cell.columns);
      if (cell.rows != 1) out += " rows" + std::to_string(cell.rows);
      out += cell.irregular ? " irregular)" : ")";
    }
    out += "]";
  }
  return out;
}

TEST(TableRows, CellsAsAReaderSeesThem) {
  struct Case {
    std::string page;
    std::string rows;
  } cases[] = {
      {"<table><tr><td>a</td><td>b</td></tr></table>", "[(a)(b)]"},
      {"<table><tr><td>a<td>b<tr><th>c</table>", "[(a)(b)][(c)]"},  // ends implied
      {"<table><td>a</td></table>", "[(a)]"},
      {"x<td>y</td><tr>z", ""},  // no table
      {"<table>text<tr>between<td>in</td>after</tr></table>", "[(in)]"},  // a browser moves "after" out of the table
      {"<table><tr><td>  a \r\n\t b  </td></tr></table>", "[(a b)]"},
      {"<table><tr><td><p>1</p><p>2</p><div>3<br>4</div></td></tr></table>", "[(1\n2\n3\n4)]"},
      {"<table><tr><td>a<br><br>b<br></td></tr></table>", "[(a\n\nb)]"},
      {"<table><tr><td><p>a<br></p><p>b</p></td></tr></table>", "[(a\nb)]"},
      {"<table><tr><td><p>&nbsp;</p><p> &nbsp;a&nbsp;&nbsp;b&nbsp;</p><p>&nbsp;</p></td></tr></table>", "[(a{A0}{A0}b)]"},
      {"<table><tr><td><span>红</span><b>色</b> <font>裙</font></td></tr></table>", "[({7EA2}{8272} {88D9})]"},
      {"<table><tr><td><img src=\"a.jpg\"><img></td></tr></table>", "[( img:a.jpg img:)]"},
      {"<table><tr><td><style>p{}</style><!--c-->x</td></tr></table>", "[(x)]"},
      // The grid: a cell takes the columns its colspan gives it, and one from a row above those
      // its rowspan reaches into.
      {"<table><tr><td colspan=2>a</td><td colspan=\" 1\">b</td><td rowspan=2>c</td></tr><tr><td>d</td><td>e</td><td>f</td></tr>"
       "<tr><td>g</td></tr></table>",
       "[(a columns2)(b @2)(c @3 rows2)][covered3(d)(e)(f)][(g)]"},
      {"<table><tr><td rowspan=3>a</td><td>b</td></tr><tr><td>c</td></tr><tr><td colspan=2 rowspan=0>d</td></tr><tr><td>e</td></tr></table>",
       "[(a rows3)(b)][covered0(c @1)][covered0(d @1 columns2 rows0)][covered1covered2(e)]"},
      {"<table><tr><td>a<table><tr><td>b</td></tr></table>c</td></tr></table>", "[(ac irregular)][(b)]"},
  };
  for (const Case& c : cases) EXPECT_EQ(cells(c.page), c.rows) << c.page;
}

// The rows as they come, one by one.
struct TakenRows : RowSink {
  std::vector<TableRow> rows;
  void take(TableRow& row) override { rows.push_back(row); }
};

// Code page 936 as some Windows read it: '?' for a byte pair it has no character for. The markup
// could take that for its own, so a page holding one is read converted, as the codec reads it.
struct QuestionMarkGbk : testing_support::GbkPlatform {
  std::u16string fromGbk(std::string_view bytes) override {
    std::u16string out = GbkPlatform::fromGbk(bytes);
    std::replace(out.begin(), out.end(), u'\uFFFD', u'?');
    return out;
  }
};

// The rows as a reader sees them, without where their cells stand, which differs between the
// bytes of a page and the same page converted.
std::vector<TableRow> seen(std::vector<TableRow> rows) {
  for (TableRow& row : rows)
    for (TableCell& cell : row.cells) cell.begin = cell.end = 0;
  return rows;
}

// A page is read from its bytes as they are, a character decoded only where it does not stand
// as it is: what a GBK page reads is what the same page converted to UTF-8 reads, also where a
// GBK trail byte is a letter or a backslash beside the markup, and where the bytes are no
// regular GBK (then it is read converted). The rows handed over one by one as they are read are
// the same rows, in the same order.
TEST(EarlierPage, ReadFromItsBytesAsConvertedToUtf8) {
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
      // The same right after "<": read as "?", it makes "<?" of it, which opens a comment.
      "<table><tr><td>a<\xA1\x40" "b</td><td>c</td></tr><tr><td>d</td></tr></table>",
      // Characters GBK lacks in a UTF-8 page, in text and in a source; a reference that stands
      // right before one.
      "<table><tr><td>\xC2\xA5 &copy\xC2\xA9 \xC2\xA0" "a\xC2\xA0</td><td><img src=\"\xF0\x9F\x98\x80&amp.jpg\"></td></tr></table>",
  };
  for (const char* fixture : {"word-linked-pictures.html", "word-pictures-moved.html", "wps.html"}) {
    std::ifstream in(std::string(PAGE_FIXTURES) + "/" + fixture, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    ASSERT_FALSE(bytes.str().empty()) << fixture;
    pages.push_back(bytes.str());
  }
  // A large page is decoded from tables of every character; a trail byte that is a letter,
  // 0x80 and 0xFF among them, and at its end a pair without a character right after "<"; and a
  // large UTF-8 page.
  std::string large = "<table>";
  while (large.size() < 100 * 1024) large += "<tr><td>乗A\x81\x40\x80\xFF 夏季</td><td><img src=\"乗.jpg\"></td></tr>";
  pages.push_back(large + "<tr><td>a<\xA1\x40" "b</td><td>c</td></tr></table>");
  std::string largeUtf8 = "<table>";
  while (largeUtf8.size() < 100 * 1024)
    largeUtf8 += "<tr><td>\xE4\xB9\x97\xC2\xA5\xF0\x9F\x98\x80 \xE5\x96\x86</td><td><img src=\"%E4%B9%97.jpg\"></td></tr>";
  pages.push_back(largeUtf8 + "</table>");
  testing_support::GbkPlatform gbk;
  QuestionMarkGbk questionMarks;
  for (TextCodec* codec : std::initializer_list<TextCodec*>{&gbk, &questionMarks})
    for (const std::string& page : pages) {
      std::optional<PageText> read = readEarlierPage(page, *codec, nullptr);
      TakenRows taken;
      std::optional<PageText> streamed = readEarlierPage(page, *codec, nullptr, &taken);
      ASSERT_TRUE(read && streamed) << testing::PrintToString(page);
      PageText converted = readBytes({{}, Encoding::utf8, utf8Of(characters(read->read, *codec))}, *codec);
      EXPECT_FALSE(read->rows.empty()) << testing::PrintToString(page);
      EXPECT_EQ(seen(read->rows), seen(converted.rows)) << testing::PrintToString(page);
      EXPECT_EQ(read->outside, converted.outside) << testing::PrintToString(page);
      EXPECT_EQ(taken.rows, read->rows) << testing::PrintToString(page);
      EXPECT_TRUE(streamed->rows.empty());
      EXPECT_EQ(streamed->outside, read->outside) << testing::PrintToString(page);
    }
  testing_support::GbkPlatform platform;
  std::string unreadable;
  EXPECT_FALSE(readEarlierPage("<meta charset=\"koi8-r\"><table></table>", platform, &unreadable));
  EXPECT_EQ(unreadable, "koi8-r");
}

// A cell's text is read in the form the new page writes it, whatever the page's character set:
// GB2312 as its GBK bytes, the rest by name where HTML 4 has one, else by number; the markup's
// characters and the no-break space as references; nothing the page cannot hold. Its place is
// that of its content in the bytes read.
TEST(EarlierPage, CellsTextsInTheNewPagesForm) {
  struct Case {
    std::string page;
    Text text;
  } cases[] = {
      {"<table><tr><td> a&amp;b &lt;c&gt; \"d\" </td></tr></table>", "a&amp;b &lt;c&gt; \"d\""},
      {"<table><tr><td>&nbsp;1&nbsp;&nbsp;2 &nbsp;</td></tr></table>", "1&nbsp;&nbsp;2"},
      {"<table><tr><td>茶<b>杯</b><br>&#x5586; &#165;&#x1F600;\x01</td></tr></table>", "茶杯<br />&#x5586; &yen;&#x1F600;"},
      {"<meta charset=\"utf-8\"><table><tr><td>\xE8\x8C\xB6 \xC2\xA5\xC2\xA9\xC3\xA9 \xE5\x96\x86\xF0\x9F\x98\x80\xC2\x85</td></tr></table>",
       "茶 &yen;&copy;é &#x5586;&#x1F600;"},
      {std::string("\xFF\xFE<\0t\0a\0b\0l\0e\0>\0<\0t\0d\0>\0\xA5\0\x36\x83<\0/\0t\0d\0>\0", 38), "&yen;茶"},
      {"<meta charset=\"gb18030\"><table><tr><td>\xB2\xE8\x81\x30\x84\x36 \x94\x39\xFC\x36</td></tr></table>",
       "茶&yen; &#x1F600;"},
  };
  testing_support::GbkPlatform platform;
  for (const Case& c : cases) {
    std::optional<PageText> read = readEarlierPage(c.page, platform, nullptr);
    ASSERT_TRUE(read && read->rows.size() == 1 && read->rows[0].cells.size() == 1) << testing::PrintToString(c.page);
    const TableCell& cell = read->rows[0].cells[0];
    EXPECT_EQ(cell.text, c.text) << testing::PrintToString(c.page);
    std::string_view bytes = read->read.bytes();
    EXPECT_TRUE(bytes.substr(0, cell.begin).ends_with("<td>") && bytes.substr(cell.end).starts_with("</td>"))
        << testing::PrintToString(c.page);
  }
}

}  // namespace
