// A rebuild over a page someone changed: the question, the kept copy, and the names and prices
// carried into the new page.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/native/pages.h"

using namespace pricelist;

namespace {

using namespace testing_support;

// Takes its own copy, so the caller's list keeps its order. Kept copies are compared as sets, and
// byte order differs from the order they were made in: the name ending in "-2.html" sorts before
// the plain ".html" one, since "-" is 0x2D and "." is 0x2E.
std::vector<Text> sorted(std::vector<Text> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// GoogleTest makes a new object of this fixture for each test, so no test sees the files,
// questions or messages of another. Tests that loop over cases leave this platform alone and make
// a FakePlatform per case, because a second rebuild on the same one would add to the recorded
// lists and break the counts.
struct Rebuild : ::testing::Test {
  FakePlatform platform;
  // What rebuild() returned, held so that a test can compare it with the bytes that ended up in
  // the page.
  Text codeText;
  // The answer serves the three-way question. A test that expects the two-way one sets
  // platform.answer beforehand, and failures and hooks are also set on the platform before this
  // call.
  void build(const std::vector<std::u16string>& names, const Text& earlier, Answer answer) {
    codeText = rebuild(platform, names, earlier, answer);
  }
  // The subscript of a map adds an empty entry for a path that is not there, so a page that was
  // never written reads as empty text here and does not stop the test.
  const Text& written() { return platform.files[pagePath]; }
};

// The page edited as text: one cell filled, one changed with markup, the number filled in.
const Text editedByHand = page({row("1", "a.jpg", "<b>茶杯</b>", "10元"), blankRow("b.jpg"),
                                row("&nbsp;", "c.jpg", "碗", "&nbsp;5 元 ")});

TEST_F(Rebuild, KeepBringsTheTextsOfEveryRowWhosePictureIsStillThere) {
  build({u"a.jpg", u"c.jpg", u"d.jpg"}, editedByHand, Answer::yes);
  EXPECT_TRUE(platform.questions.empty());
  ASSERT_EQ(platform.threeWayQuestions.size(), 1u);
  EXPECT_EQ(written(), page({row("1", "a.jpg", "<b>茶杯</b>", "10元"), row("&nbsp;", "c.jpg", "碗", "5 元"), blankRow("d.jpg")}));
  EXPECT_EQ(codeText, written());
  EXPECT_EQ(platform.files[copyPath], editedByHand);
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0], done + "\r\n\r\n原来的报价单已原样备份在：\r\n" + copyPath +
                                      "\r\n\r\n保留了 2 行填好的名称和价格；加了 1 行空白的行（给新图片，或者给删掉过行的图片）；"
                                      "已经不在文件夹里的图片 1 张，去掉了它们的行（备份里还有）。");
  EXPECT_EQ(platform.opened, std::vector<Text>{folder + "\\"});
}

TEST_F(Rebuild, TheThreeAnswers) {
  struct Case {
    Answer answer;
    bool replaced, carried;
  } cases[] = {{Answer::yes, true, true}, {Answer::no, true, false}, {Answer::cancel, false, false}};
  for (const Case& c : cases) {
    FakePlatform fresh;
    rebuild(fresh, {u"a.jpg", u"b.jpg"}, editedByHand, c.answer);
    SCOPED_TRACE(static_cast<int>(c.answer));
    ASSERT_EQ(fresh.threeWayQuestions.size(), 1u);
    const Text& q = fresh.threeWayQuestions[0];
    for (const char* says : {"点“是”：保留填好的名称和价格", "点“否”：做一份全新的、空白的报价单", "点“取消”：什么都不做", "报价单备份"})
      EXPECT_NE(q.find(says), Text::npos) << says;
    Text expected = !c.replaced ? editedByHand
                    : c.carried ? page({row("1", "a.jpg", "<b>茶杯</b>", "10元"), blankRow("b.jpg")})
                                : page({blankRow("a.jpg"), blankRow("b.jpg")});
    EXPECT_EQ(fresh.files[pagePath], expected);
    EXPECT_EQ(fresh.files.count(copyPath), c.replaced ? 1u : 0u);
    if (c.replaced) {
      EXPECT_EQ(fresh.files[copyPath], editedByHand);
    }
    EXPECT_EQ(fresh.messages.size(), c.replaced ? 1u : 0u);
    EXPECT_EQ(fresh.opened.size(), c.replaced ? 1u : 0u);
    if (c.replaced) {
      EXPECT_EQ(fresh.messages[0].find("保留了") != Text::npos, c.carried);
    }
  }
}

// Both rows are blank, so there is nothing a user could lose: b.jpg, no longer in the folder,
// drops out without a question, and the message is exactly the plain one, with no word about a
// copy.
TEST_F(Rebuild, APageTheProgramWroteGoesWithoutQuestionOrCopy) {
  build({u"a.jpg"}, page({blankRow("a.jpg"), blankRow("b.jpg")}), Answer::yes);
  EXPECT_TRUE(platform.threeWayQuestions.empty());
  EXPECT_TRUE(platform.foldersMade.empty());
  EXPECT_EQ(written(), page({blankRow("a.jpg")}));
  EXPECT_EQ(platform.messages, std::vector<Text>{done});
}

TEST_F(Rebuild, AnEarlierCopyIsNeverOverwritten) {
  // The clock of the fake stands still, so the copy's name is known beforehand. With the plain
  // name and "-2" both taken, the build must go on to "-3" and leave the two files as they are.
  platform.files[copyPath] = "older copy";
  platform.files["C:\\图片\\报价单备份\\报价单-20261221-090507-2.html"] = "another";
  // With No the texts are not carried, which makes the copy the one place they survive.
  build({u"a.jpg"}, editedByHand, Answer::no);
  EXPECT_EQ(platform.files[copyPath], "older copy");
  EXPECT_EQ(platform.files["C:\\图片\\报价单备份\\报价单-20261221-090507-3.html"], editedByHand);
  EXPECT_EQ(platform.foldersMade, std::vector<Text>{"C:\\图片\\报价单备份"});
}

// The copy comes before the replacement, and its failure ends the build. If the order were turned
// round, a full disk could cost the user the filled-in page with nothing to go back to.
TEST_F(Rebuild, NoCopyNoReplacement) {
  platform.copyFails = true;
  build({u"a.jpg"}, editedByHand, Answer::yes);
  EXPECT_EQ(written(), editedByHand);
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_NE(platform.messages[0].find("没能备份"), Text::npos);
  EXPECT_NE(platform.messages[0].find("原来的文件没有被改动"), Text::npos);
  EXPECT_TRUE(platform.opened.empty());
}

// Texts go back as text: characters and line breaks, escaped, GBK, &#x...; outside GB2312.
TEST_F(Rebuild, TextsAreWrittenAsThePageWritesText) {
  struct Case {
    Text earlierCell, newCell;
  } cases[] = {
      {"a &amp; b &lt;c&gt; \"d\"", "a &amp; b &lt;c&gt; \"d\""},
      // What the seller set the text to look like, in the one clean form.
      {"<span style='color:red'><font face=\"宋体\">红</font></span>色", "<span style=\"color: #ff0000;\">红</span>色"},
      {"第一行<br>第二行<br/><br />第四行", "第一行<br />第二行<br /><br />第四行"},
      {"<p>一</p><p>二</p>", "一<br />二"},
      {"  多个   空格\r\n 换行 ", "多个 空格 换行"},
      {"10&nbsp;元", "10&nbsp;元"},
      {"&#x20AC;5 &#x1F600; &#21894; 乾", "&euro;5 &#x1F600; &#x5586; 乾"},  // GB2312 lacks 喆, GBK has it
      {"&copy&reg; &amp", "&copy;&reg; &amp;"},  // Writer misreads &#xA9; in a gb2312 page
      {"&#xA5;5 &#xB0; &#xB1; &#xD7; &#xF7; &#xB7; &#xE9;", "&yen;5 ° ± × ÷ · é"},  // GB2312 has all but ¥
      {"<!-- 注释 -->有<script>x</script>字<style>p{}</style>", "有字"},
  };
  for (const Case& c : cases) {
    FakePlatform fresh;
    rebuild(fresh, {u"a.jpg"}, page({row("&nbsp;", "a.jpg", c.earlierCell, "&nbsp;")}), Answer::yes);
    EXPECT_EQ(fresh.files[pagePath], page({row("&nbsp;", "a.jpg", c.newCell, "&nbsp;")})) << c.earlierCell;
  }
}

// An earlier row is matched by the file its picture shows, whatever way the source spells it.
TEST_F(Rebuild, SourcesAreMatchedWithTheirEscapesUndone) {
  struct Case {
    std::u16string file;
    Text earlierSource;
    bool matched;
  } cases[] = {
      {u"a&b.jpg", "a&amp;b.jpg", true},
      {u"a&b.jpg", "a&b.jpg", true},
      {u"50%.jpg", "50%25.jpg", true},
      {u"#1.jpg", "%231.jpg", true},
      {u"#1.jpg", "#1.jpg", false},  // a fragment
      {u"图 片.jpg", "%E5%9B%BE%20%E7%89%87.jpg", true},
      {u"茶.jpg", "%B2%E8.jpg", true},  // percent-encoded GBK
      {u"图.jpg", "%CD%BC.jpg", false},  // is UTF-8 too, for U+037C, and a browser reads it so
      {u"\U0001F600.jpg", "&#x1F600;.jpg", true},
      {u"乾.jpg", "&#x4E7E;.jpg", true},
      {u"a.jpg", "file:///C:/图片/a.jpg", true},
      {u"a.jpg", "file:///c:/%E5%9B%BE%E7%89%87/a.jpg", true},
      {u"a.jpg", "C:\\图片\\a.jpg", true},
      {u"a.jpg", "./a.jpg", true},
      {u"a.jpg", "../图片/a.jpg", true},
      {u"a.jpg", "file:///D:/图片/a.jpg", false},
      {u"a.jpg", "报价单.files/a.jpg", false},
      {u"a.jpg", "http://img.example.com/a.jpg", false},
      {u"a.jpg", "A.jpg", true},  // Windows opens the same file
      {u"a.jpg", " a.jpg ", true},
      {u"a ", "a%20", true},  // a name without extension that ends in an escape
      {u"a ", "./a%20", true},
  };
  for (const Case& c : cases) {
    FakePlatform fresh;
    rebuild(fresh, {c.file, u"z.jpg"}, page({row("1", c.earlierSource, "名", "价"), row("2", "z.jpg", "末", "尾")}), Answer::yes);
    SCOPED_TRACE(c.earlierSource);
    ASSERT_EQ(fresh.threeWayQuestions.size(), 1u);
    const Text& now = fresh.files[pagePath];
    EXPECT_EQ(now.find("<td>名</td>") != Text::npos, c.matched);
    EXPECT_NE(now.find("<td>末</td>"), Text::npos);
  }
}

// Where rows cannot be matched safely, keeping is not offered for them, or for the page, and the
// question says why.
TEST_F(Rebuild, RowsThatCannotBeMatchedSafelyAreNotCarried) {
  const Text files = "报价单.files/image001.jpg";
  struct Case {
    const char* what;
    Text earlier;
    const char* says;
    bool offered;
    Text page;  // the page after Yes
    const char* told = nullptr;  // in the message afterwards, or nothing to check
  } cases[] = {
      {"no table", "<html><body><p>茶杯 10元</p></body></html>", "找不到带图片的表格行", false, {}},
      {"a table without pictures", "<table><tr><td>茶杯</td><td>10元</td></tr></table>", "找不到带图片的表格行", false, {}},
      {"every picture moved", page({row("1", "报价单.files/image001.jpg", "名", "价")}), "报价单.files/image001.jpg", false, {}},
      {"the same picture twice", page({row("1", "a.jpg", "名", "价"), row("2", "a.jpg", "别", "的")}), "同一张图片", false, {}},
      {"one picture twice, another once",
       page({row("1", "a.jpg", "名", "价"), row("2", "a.jpg", "别", "的"), row("3", "b.jpg", "三", "3")}),
       "有 2 行显示的是同一张图片", true,
       page({blankRow("a.jpg"), row("3", "b.jpg", "三", "3"), blankRow("c.jpg"), blankRow("d.jpg")})},
      {"a row with a cell more",
       page({"<tr><td>1</td><td><img src=\"a.jpg\"></td><td>名</td><td>价</td><td>多</td></tr>",
             row("3", "b.jpg", "三", "3")}),
       "有 1 行（例如“a.jpg”那一行）的格子和表头的栏对不上", true,
       page({blankRow("a.jpg"), row("3", "b.jpg", "三", "3"), blankRow("c.jpg"), blankRow("d.jpg")})},
      {"a row with a cell more, and a picture gone: only that one is counted as gone",
       page({"<tr><td>1</td><td><img src=\"a.jpg\"></td><td>名</td><td>价</td><td>多</td></tr>",
             row("3", "b.jpg", "三", "3"), row("9", "gone.jpg", "旧", "1")}),
       "有 1 行（例如“a.jpg”那一行）的格子和表头的栏对不上", true,
       page({blankRow("a.jpg"), row("3", "b.jpg", "三", "3"), blankRow("c.jpg"), blankRow("d.jpg")}),
       "已经不在文件夹里的图片 1 张"},
      // Read as a grid: a cell over two of the header's columns is none of them; one that reaches
      // into the row below takes its column there, and that row lines up only with the header.
      {"merged cells",
       page({"<tr><td>1</td><td><img src=\"a.jpg\"></td><td colspan=\"2\">名</td></tr>",
             "<tr><td rowspan=2>x</td><td><img src=\"b.jpg\"></td><td>名</td><td>价</td></tr>",
             "<tr><td><img src=\"c.jpg\"></td><td>名</td><td>价</td><td>?</td></tr>", row("4", "d.jpg", "四", "4")}),
       "有 2 行（例如“a.jpg”那一行）的格子和表头的栏对不上", true,
       page({blankRow("a.jpg"), row("x", "b.jpg", "名", "价"), blankRow("c.jpg"), row("4", "d.jpg", "四", "4")})},
      {"two pictures in a row",
       page({"<tr><td>1</td><td><img src=\"a.jpg\"><img src=\"b.jpg\"></td><td>名</td><td>价</td></tr>"}),
       "有 1 行（例如“a.jpg”那一行）里有两张或更多的图片", false, {}},
      {"a charset it cannot read",
       "<html><head><meta charset=\"big5\"></head><body><table><tr><td></td><td><img src=\"a.jpg\"></td></tr></table>",
       "字符集（big5）", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakePlatform fresh;
    fresh.answer = true;
    rebuild(fresh, {u"a.jpg", u"b.jpg", u"c.jpg", u"d.jpg"}, c.earlier, Answer::yes);
    Text expected = c.page;
    if (c.offered) {
      ASSERT_EQ(fresh.threeWayQuestions.size(), 1u);
      EXPECT_NE(fresh.threeWayQuestions[0].find(c.says), Text::npos) << fresh.threeWayQuestions[0];
      EXPECT_TRUE(fresh.questions.empty());
    } else {
      ASSERT_EQ(fresh.questions.size(), 1u);
      EXPECT_NE(fresh.questions[0].find(c.says), Text::npos) << fresh.questions[0];
      EXPECT_NE(fresh.questions[0].find("点“确定”：做一份全新的"), Text::npos);
      EXPECT_NE(fresh.questions[0].find("点“取消”：什么都不做"), Text::npos);
      EXPECT_EQ(fresh.questions[0].find("点“是”"), Text::npos);
      EXPECT_TRUE(fresh.threeWayQuestions.empty());
      expected = page({blankRow("a.jpg"), blankRow("b.jpg"), blankRow("c.jpg"), blankRow("d.jpg")});
    }
    EXPECT_EQ(fresh.files[copyPath], c.earlier);
    EXPECT_EQ(fresh.files[pagePath], expected);
    if (c.told) {
      ASSERT_EQ(fresh.messages.size(), 1u);
      EXPECT_NE(fresh.messages[0].find(c.told), Text::npos) << fresh.messages[0];
    }
  }
}

// The page has no table, so the two-way question is asked and platform.answer decides. The
// Answer::yes passed to build() has no say.
TEST_F(Rebuild, CancelLeavesThePageWhenKeepingIsNotOffered) {
  platform.answer = false;
  build({u"a.jpg"}, "<html><body>自己写的页面</body></html>", Answer::yes);
  EXPECT_EQ(platform.questions.size(), 1u);
  EXPECT_EQ(written(), "<html><body>自己写的页面</body></html>");
  EXPECT_TRUE(platform.messages.empty());
  EXPECT_TRUE(platform.foldersMade.empty());
}

// Charsets: the byte-order mark, then <meta>, then UTF-8 when the bytes are UTF-8, else GBK.
TEST_F(Rebuild, ThePageIsReadInItsCharset) {
  const Text gbkRow = row("1", "图.jpg", "茶杯", "价");
  // The literals of this test are GBK bytes, as the conversion shows, so the UTF-8 cases need the
  // row converted. Literal tags around it are plain ASCII and are the same in both.
  const std::string utf8Row = testing_support::convert(gbkRow, "GBK", "UTF-8");
  // The byte-order mark case sets the two signs against each other: its meta says gb2312 while the
  // row is UTF-8, and the mark must win. The last two cases have the same markup and differ in the
  // bytes of the row alone.
  struct Case {
    const char* what;
    std::string earlier;
  } cases[] = {
      {"gb2312 declared", page({gbkRow})},
      {"GBK declared", "<meta charset=GBK>" + Text("<table>") + gbkRow + "</table>"},
      {"utf-8 declared", "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"><table>" + utf8Row + "</table>"},
      {"byte-order mark", "\xEF\xBB\xBF<meta charset=gb2312><table>" + utf8Row + "</table>"},
      {"nothing declared, UTF-8", "<table>" + utf8Row + "</table>"},
      {"nothing declared, GBK", "<table>" + gbkRow + "</table>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakePlatform fresh;
    rebuild(fresh, {u"图.jpg"}, c.earlier, Answer::yes);
    // However the page came in, the new one is written in the program's own charset, so one
    // expected page serves all six cases.
    EXPECT_EQ(fresh.files[pagePath], page({row("1", "图.jpg", "茶杯", "价")}));
  }
}

// The page saved again while the question is open, or between the copy and the replace: what the
// answer was about is no longer there, so the page is read again and the question asked again,
// saying so; the copy and the carried texts come from the last save.
TEST_F(Rebuild, APageSavedAgainMeanwhileIsReadAndAskedAboutAgain) {
  const Text savedAgain = page({row("1", "a.jpg", "新的名字", "20元"), blankRow("b.jpg")});
  const Text secondCopy = "C:\\图片\\报价单备份\\报价单-20261221-090507-2.html";
  // The moment of the save decides the number of copies. During the question nothing has been
  // copied yet, so one copy of the new save is enough. Before the replace the first copy is
  // already made, so Yes leads to a second one, and Cancel leaves the first where it is.
  struct Case {
    const char* what;
    bool duringQuestion;  // else between the copy and the replace
    Answer second;        // the answer the second time
    std::vector<Text> copies;
  } cases[] = {
      {"during the question, kept", true, Answer::yes, {copyPath}},
      {"during the question, then left alone", true, Answer::cancel, {}},
      {"before the replace, kept", false, Answer::yes, {copyPath, secondCopy}},
      {"before the replace, then left alone", false, Answer::cancel, {copyPath}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakePlatform fresh;
    // Lets the hook save once. It may be called again in the second round, and the two questions
    // expected below rest on a single change.
    bool saved = false;
    auto save = [&] {
      if (saved) return;
      saved = true;
      fresh.files[pagePath] = savedAgain;
      // The first question is answered with the Yes given to rebuild(); from the save on, the
      // case's own answer counts.
      fresh.threeWayAnswer = c.second;
    };
    if (c.duringQuestion)
      fresh.whileAsked = save;
    else
      fresh.beforeReplace = save;
    rebuild(fresh, {u"a.jpg", u"b.jpg"}, editedByHand, Answer::yes);
    ASSERT_EQ(fresh.threeWayQuestions.size(), 2u);
    // The first question must not speak of a save that has not happened yet.
    EXPECT_EQ(fresh.threeWayQuestions[0].find("就在刚才"), Text::npos);
    EXPECT_TRUE(fresh.threeWayQuestions[1].starts_with("就在刚才，报价单.html 又被保存过")) << fresh.threeWayQuestions[1];
    // A copy made in the first round stays in the folder, so the user is told its name; when the
    // save fell into the question, there is none to name.
    EXPECT_EQ(fresh.threeWayQuestions[1].find(copyPath) != Text::npos, !c.duringQuestion) << "names the copy made before";
    std::vector<Text> copies;
    // Collects the copies by their folder, not by the expected names, so that one too many is
    // noticed as well.
    for (const auto& [path, bytes] : fresh.files)
      if (path.starts_with("C:\\图片\\报价单备份\\")) copies.push_back(path);
    EXPECT_EQ(sorted(copies), sorted(c.copies));
    if (!c.duringQuestion) {
      // The second round must take a new name: the first copy still holds the page as it was
      // before the save.
      EXPECT_EQ(fresh.files[copyPath], editedByHand);
    }
    if (c.second == Answer::yes) {
      // The list is never empty here, as both Yes cases name a copy; back() on the empty list of
      // the case left alone during the question would be undefined.
      const Text& last = c.copies.back();
      EXPECT_EQ(fresh.files[last], savedAgain);
      EXPECT_EQ(fresh.files[pagePath], page({row("1", "a.jpg", "新的名字", "20元"), blankRow("b.jpg")}));
      ASSERT_EQ(fresh.messages.size(), 1u);
      EXPECT_NE(fresh.messages[0].find(last), Text::npos);
    } else {
      // Cancel in the second round keeps the newer save, not the page the first question was
      // about.
      EXPECT_EQ(fresh.files[pagePath], savedAgain);
      EXPECT_TRUE(fresh.messages.empty());
    }
  }
}

// A page that keeps changing is given up on after a few readings, and no copy is lost on the way.
TEST_F(Rebuild, APageThatKeepsChangingIsNotReadForEver) {
  int saves = 0;
  // Puts the count behind the original text each time, so the page ends in 1, then 2, up to 5, and
  // no two readings are alike. The program therefore finds a change after each answer and would go
  // round for ever without a limit.
  platform.whileAsked = [&] { platform.files[pagePath] = editedByHand + std::to_string(++saves); };
  build({u"a.jpg"}, editedByHand, Answer::yes);
  // Five readings are the limit. A change to that number in the program has to be followed here
  // and in the next line.
  EXPECT_EQ(platform.threeWayQuestions.size(), 5u);
  // What the other program saved last is still in place: giving up must not write over it.
  EXPECT_EQ(platform.files[pagePath], editedByHand + "5");
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_NE(platform.messages[0].find("另一个程序"), Text::npos) << platform.messages[0];
  // The page did change meanwhile, though not through this build, so the usual sentence that it
  // was not changed would be untrue.
  EXPECT_EQ(platform.messages[0].find("原来的文件没有被改动"), Text::npos);
}

// The replace cut short: the copy stays whatever became of the write (another instance may have
// found it and made none of its own), and the message names it; "nothing changed" is said only
// when the earlier page is there as it was, byte for byte.
TEST_F(Rebuild, ACopyStaysWhateverBecameOfTheWrite) {
  struct Case {
    const char* what;
    std::optional<Text> pageAfter;  // none: gone
    bool inPlace;
    bool sellersFolder = false;  // the kept pages' folder was there before the build
  } cases[] = {
      {"in place", editedByHand, true},
      {"in place, in the seller's own folder", editedByHand, true, true},
      {"gone", std::nullopt, false},
      {"another writer's page", page({blankRow("a.jpg")}), false},
      {"one byte more", editedByHand + " ", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakePlatform fresh;
    if (c.sellersFolder) fresh.keptFolder = FolderMade::existed;
    fresh.failWith = WriteFailure::writtenMeanwhile;
    fresh.beforeReplace = [&] {
      if (c.pageAfter)
        fresh.files[pagePath] = *c.pageAfter;
      else
        fresh.files.erase(pagePath);
    };
    rebuild(fresh, {u"a.jpg"}, editedByHand, Answer::no);
    EXPECT_EQ(fresh.files[copyPath], editedByHand);
    EXPECT_TRUE(fresh.foldersDiscarded.empty());
    ASSERT_EQ(fresh.messages.size(), 1u);
    const Text& said = fresh.messages[0];
    EXPECT_EQ(said.find("\r\n原来的文件没有被改动。") != Text::npos, c.inPlace) << said;
    EXPECT_TRUE(said.ends_with(Text(c.inPlace ? "它也已经原样备份在：" : "它原样备份在：") + "\r\n" + copyPath)) << said;
  }
}

// What stands where the kept pages' folder goes decides whether a copy can be made there; a
// folder is removed only when this build made it and left it empty.
TEST_F(Rebuild, TheKeptPagesFolderAsItIsFound) {
  // A null says means that the build goes through; otherwise it is a part of the message that must
  // explain why it did not. The last two cases fail in the same way and differ in who made the
  // folder, which is what decides whether it is removed.
  struct Case {
    const char* what;
    FolderMade folder;
    bool copyFails;
    const char* says;  // nothing: built
    bool folderDiscarded;
  } cases[] = {
      {"made now", FolderMade::made, false, nullptr, false},
      {"the user's own", FolderMade::existed, false, nullptr, false},
      {"a link", FolderMade::linked, false, "“报价单备份”是一个链接（或交接点），指向别的地方", false},
      {"a file", FolderMade::notAFolder, false, "名叫“报价单备份”的文件（不是文件夹）", false},
      {"made now, the copy fails", FolderMade::made, true, "原来的报价单没能备份到", true},
      {"the user's own, the copy fails", FolderMade::existed, true, "原来的报价单没能备份到", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Refuses to create files while the folder itself can be had, which separates a failed copy
    // from a folder that is a link or a file. With fails unset it behaves as the plain fake.
    struct CopyFails : FakePlatform {
      bool fails = false;
      Created createFile(const Text& path, const Text& bytes) override {
        return fails ? Created::failed : FakePlatform::createFile(path, bytes);
      }
    } fresh;
    fresh.keptFolder = c.folder;
    fresh.fails = c.copyFails;
    rebuild(fresh, {u"a.jpg"}, editedByHand, Answer::no);
    ASSERT_EQ(fresh.messages.size(), 1u);
    if (c.says) {
      EXPECT_NE(fresh.messages[0].find(c.says), Text::npos) << fresh.messages[0];
      EXPECT_TRUE(fresh.messages[0].find("原来的文件没有被改动") != Text::npos);
      EXPECT_EQ(fresh.files[pagePath], editedByHand);
      // No half-made copy may be left behind, and with no copy the page may not be written, which
      // the empty list of writes confirms.
      EXPECT_EQ(fresh.files.count(copyPath), 0u);
      EXPECT_TRUE(fresh.writes.empty());
      EXPECT_TRUE(fresh.opened.empty());
    } else {
      EXPECT_EQ(fresh.files[copyPath], editedByHand);
      EXPECT_EQ(fresh.files[pagePath], page({blankRow("a.jpg")}));
    }
    // Of the six cases one discards the folder: it was made in this build and the copy then
    // failed. A folder that holds a new copy stays, and so does one that was there before.
    EXPECT_EQ(fresh.foldersDiscarded, c.folderDiscarded ? std::vector<Text>{"C:\\图片\\报价单备份"} : std::vector<Text>{});
  }
}

// The folder renamed or deleted while the question is open: that is what the user is told.
TEST_F(Rebuild, AFolderGoneDuringTheQuestionIsSaidToBeGone) {
  // The copy fails because its folder is gone. The message has to name that cause; advice about
  // the disk, which the last check rules out, would send the user looking in the wrong place.
  platform.copyFails = true;
  platform.whileAsked = [&] { platform.folders.clear(); };
  build({u"a.jpg"}, editedByHand, Answer::yes);
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_NE(platform.messages[0].find("这个文件夹已经不存在了"), Text::npos) << platform.messages[0];
  EXPECT_EQ(platform.messages[0].find("磁盘"), Text::npos);
}

// A drive's root ends in a backslash of its own: the paths the user reads still have one.
TEST_F(Rebuild, ADrivesRootIsNamedWithOneBackslash) {
  // Built without the rebuild() helper, since the folder picked here is a drive's root and not the
  // one the helper uses.
  pricelist::Program program{platform};
  // The fake finds entries by their exact spelling, so the keys repeat the paths as the program
  // asks for them: two backslashes after "R:" for the listing, three for the page. Windows takes
  // such runs as one, but a user would stumble over them, so the copy's path has one.
  platform.folders["R:\\\\*.*"] = {u"a.jpg"};
  platform.pickerAnswers.push_back("R:\\");
  platform.files["R:\\\\\\报价单.html"] = editedByHand;
  platform.threeWayAnswer = Answer::no;
  program.build();
  EXPECT_EQ(platform.files["R:\\报价单备份\\报价单-20261221-090507.html"], editedByHand);
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_TRUE(platform.messages[0].ends_with("\r\nR:\\报价单备份\\报价单-20261221-090507.html")) << platform.messages[0];
}

// No page, but the whole page a killed build left: it is the earlier page, asked about and kept.
TEST_F(Rebuild, ThePageAKilledBuildLeftIsTheEarlierPage) {
  struct Killed : FakePlatform {
    pricelist::FileContent readFile(const Text& path) override {
      pricelist::FileContent read = FakePlatform::readFile(path);
      if (read.state == pricelist::FileContent::State::missing && files.count("left"))
        return {pricelist::FileContent::State::read, files["left"], 0, true};
      return read;
    }
  } again;
  again.files["left"] = editedByHand;
  pricelist::Program program{again};
  again.folders[folder + "\\*.*"] = {u"a.jpg"};
  again.pickerAnswers.push_back(folder);
  again.threeWayAnswer = Answer::yes;
  program.build();
  ASSERT_EQ(again.threeWayQuestions.size(), 1u);
  EXPECT_TRUE(again.threeWayQuestions[0].starts_with("文件夹里没有 报价单.html，只有上一次没做完的一份"));
  EXPECT_EQ(again.files[copyPath], editedByHand);
  EXPECT_EQ(again.files[pagePath], page({row("1", "a.jpg", "<b>茶杯</b>", "10元")}));
}

}  // namespace

namespace {

using namespace testing_support;

// Works on its own copy of the page, so one page can be the base for both the earlier and the
// expected text. The markup lands before the first table.
Text withBefore(Text p, const Text& markup) { return p.insert(p.find("<table"), markup); }
// The 8 is the length of the closing tag, so the markup lands right behind the first table.
Text withAfter(Text p, const Text& markup) { return p.insert(p.find("</table>") + 8, markup); }
// Adds a header cell behind 名称: the search starts at that word and takes the next closing tag,
// whose length is 5. The header must be in the page, as npos plus 5 would wrap round to 4 and put
// the cell into the top of the page.
Text inHeader(Text p, const Text& cellAfterName) {
  std::size_t at = p.find("</td>", p.find("名称")) + 5;
  return p.insert(at, cellAfterName);
}

// Edited pages, each with one edit a seller makes, rebuilt with Yes: what the new page holds and
// what the question names.
// The page with a column the seller added behind the price, named `name` in the header row and
// holding `text` in a.jpg's row.
Text withLastColumn(const Text& name, const Text& text) {
  Text p = page({"<tr><td>1</td><td><img src=\"a.jpg\"></td><td>茶杯</td><td>10元</td><td>" + text + "</td></tr>"});
  return p.insert(p.find("</td>", p.find("价格")) + 5, "<td>" + name + "</td>");
}

// That page rebuilt with b.jpg added: the column carried, b.jpg's cell in it blank.
Text rebuiltWithLastColumn(const Text& name, const Text& text) {
  Text p = page({row("1", "a.jpg", "茶杯", "10元"), blankRow("b.jpg")});
  p.insert(p.find("</td>", p.find("价格")) + 5, "\r\n    <td>" + name + "</td>");
  p.insert(p.find("10元</td>") + 9, "\r\n    <td>" + text + "</td>");
  p.insert(p.rfind("&nbsp;</td>") + 11, "\r\n    <td>&nbsp;</td>");
  return p;
}

TEST(EditedPages, WhatTheSellerWroteIsCarriedOrNamed) {
  struct Case {
    const char* what;
    std::vector<std::u16string> files;
    Text earlier;
    Text page;          // the page after Yes
    const char* says;   // in the question, or nothing
  } cases[] = {
      {"a title and a note paragraph",
       {u"a.jpg"},
       withAfter(withBefore(page({row("1", "a.jpg", "茶杯", "10元")}), "<h1>春季新款</h1>"), "<p>备注：以上价格含运费，量大可议</p>"),
       withAfter(withBefore(page({row("1", "a.jpg", "茶杯", "10元")}), "<p><b>春季新款</b></p>\r\n"),
                 "\r\n<p>备注：以上价格含运费，量大可议</p>\r\n"),
       nullptr},
      {"a title row above the header",
       {u"a.jpg"},
       [] {
         Text p = page({row("1", "a.jpg", "茶杯", "10元")});
         return p.insert(p.find("  <tr>"), "<tr><td colspan=4><b>夏季报价</b></td></tr>");
       }(),
       [] {
         Text p = page({row("1", "a.jpg", "茶杯", "10元")});
         return p.insert(p.find("<tr>"), "  <tr>\r\n    <td colspan=\"4\"><b>夏季报价</b></td>\r\n  </tr>");
       }(),
       nullptr},
      {"a row without a picture stays before the row it stood before, the rows in the seller's order",
       {u"a.jpg", u"b.jpg"},
       page({row("2", "b.jpg", "碗", "5元"), "<tr><td></td><td></td><td>二号裤 加大码</td><td>12</td></tr>",
             row("1", "a.jpg", "茶杯", "10元")}),
       page({row("2", "b.jpg", "碗", "5元"),
             "  <tr>\r\n    <td>&nbsp;</td>\r\n    <td>&nbsp;</td>\r\n    <td>二号裤 加大码</td>\r\n    <td>12</td>\r\n  </tr>",
             row("1", "a.jpg", "茶杯", "10元")}),
       nullptr},
      {"a row without a picture behind a row whose picture is gone stays behind the row before that",
       {u"a.jpg", u"c.jpg"},
       page({row("1", "a.jpg", "茶杯", "10元"), row("2", "b.jpg", "碗", "5元"), "<tr><td></td><td></td><td>夏季新款</td><td></td></tr>",
             row("3", "c.jpg", "盘", "8元")}),
       page({row("1", "a.jpg", "茶杯", "10元"),
             "  <tr>\r\n    <td>&nbsp;</td>\r\n    <td>&nbsp;</td>\r\n    <td>夏季新款</td>\r\n    <td>&nbsp;</td>\r\n  </tr>",
             row("3", "c.jpg", "盘", "8元")}),
       "有 1 行填了内容的图片已经不在文件夹里"},
      {"formatting in cells left empty is nothing lost",
       {u"a.jpg"},
       page({"<tr><td>1</td><td><img src=\"a.jpg\"></td><td>茶杯</td><td><b>&nbsp;</b></td></tr>",
             "<tr><td><b> </b></td><td></td><td>备注</td><td><i></i></td></tr>"}),
       page({row("1", "a.jpg", "茶杯", "&nbsp;"),
             "  <tr>\r\n    <td>&nbsp;</td>\r\n    <td>&nbsp;</td>\r\n    <td>备注</td>\r\n    <td>&nbsp;</td>\r\n  </tr>"}),
       nullptr},
      {"text beside a picture",
       {u"a.jpg"},
       page({"<tr><td>1</td><td><img src=\"a.jpg\"> 新款<br>限量</td><td>茶杯</td><td>10元</td></tr>"}),
       page({"  <tr>\r\n    <td height=\"104\">1</td>\r\n    <td><img src=\"a.jpg\" width=\"100\"  /><br />新款<br />限量</td>\r\n"
             "    <td>茶杯</td>\r\n    <td>10元</td>\r\n  </tr>"}),
       nullptr},
      {"an added column at the end", {u"a.jpg", u"b.jpg"}, withLastColumn("库存", "30"), rebuiltWithLastColumn("库存", "30"), nullptr},
      {"an added column without a name, filled in one row",
       {u"a.jpg", u"b.jpg"},
       withLastColumn("", "30"),
       rebuiltWithLastColumn("&nbsp;", "30"),
       nullptr},
      {"an added column without a name that no row fills is none",
       {u"a.jpg"},
       withLastColumn("", ""),
       page({row("1", "a.jpg", "茶杯", "10元")}),
       nullptr},
      {"an added column behind two without a name that no row fills",
       {u"a.jpg", u"b.jpg"},
       [] {
         Text p = withLastColumn("库存", "30");
         p.insert(p.find("<td>库存"), "<td></td><td></td>");
         return p.insert(p.find("<td>30"), "<td></td><td></td>");
       }(),
       rebuiltWithLastColumn("库存", "30"),
       nullptr},
      {"an added column in the middle",
       {u"a.jpg"},
       inHeader(page({"<tr><td>1</td><td><img src=\"a.jpg\"></td><td>茶杯</td><td>红</td><td>10元</td></tr>"}), "<td>颜色</td>"),
       [] {
         Text p = inHeader(page({row("1", "a.jpg", "茶杯", "10元")}), "\r\n    <td>颜色</td>");
         return p.insert(p.find("茶杯</td>") + 9, "\r\n    <td>红</td>");
       }(),
       nullptr},
      {"columns moved: found by the header's names",
       {u"a.jpg"},
       [] {
         WorkSheet initial;
         return "<table><tr><td>名称</td><td>价格</td><td>图片</td><td>序号</td></tr>"
                "<tr><td>茶杯</td><td>10元</td><td><img src=\"a.jpg\"></td><td>1</td></tr></table>";
       }(),
       page({row("1", "a.jpg", "茶杯", "10元")}),
       nullptr},
      {"an added column a picture row lacks: the column kept, the row named",
       {u"a.jpg", u"b.jpg"},
       inHeader(page({"<tr><td>1</td><td><img src=\"a.jpg\"></td><td>茶杯</td><td>红</td><td>10元</td></tr>",
                      row("2", "b.jpg", "碗", "5元")}),
                "<td>颜色</td>"),
       [] {
         Text p = inHeader(page({row("1", "a.jpg", "茶杯", "10元"), blankRow("b.jpg")}), "\r\n    <td>颜色</td>");
         p.insert(p.find("茶杯</td>") + 9, "\r\n    <td>红</td>");
         return p.insert(p.find("</td>", p.find("b.jpg")) + 5 + p.substr(p.find("</td>", p.find("b.jpg")) + 5).find("</td>") + 5,
                         "\r\n    <td>&nbsp;</td>");
       }(),
       "有 1 行（例如“b.jpg”那一行）的格子和表头的栏对不上"},
      {"3.PNG in the page for 3.png in the folder",
       {u"3.png"},
       page({row("1", "3.PNG", "茶杯", "10元")}),
       page({row("1", "3.png", "茶杯", "10元")}),
       nullptr},
      {"two files that differ only in case: each its own row",
       {u"3.PNG", u"3.png"},
       page({row("1", "3.png", "小", "1元"), row("2", "3.PNG", "大", "2元")}),
       page({row("1", "3.png", "小", "1元"), row("2", "3.PNG", "大", "2元")}),
       nullptr},
      {"a table of its own beside the price list",
       {u"a.jpg"},
       withAfter(page({row("1", "a.jpg", "茶杯", "10元")}), "<table><tr><td>联系电话</td><td>123</td></tr></table>"),
       withAfter(page({row("1", "a.jpg", "茶杯", "10元")}), ""),
       "别的表格里（或格子里套的表格里）有 1 行（例如“联系电话 123”）不会带过来"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakePlatform fresh;
    rebuild(fresh, c.files, c.earlier, Answer::yes);
    ASSERT_EQ(fresh.threeWayQuestions.size(), 1u) << (fresh.questions.empty() ? "" : fresh.questions[0]);
    const Text& q = fresh.threeWayQuestions[0];
    EXPECT_EQ(fresh.files[pagePath], c.page);
    if (c.says) {
      EXPECT_NE(q.find(c.says), Text::npos) << q;
    } else {
      EXPECT_EQ(q.find("注意"), Text::npos) << q;
    }
    // Built once more, the page the rebuild wrote comes out the same.
    FakePlatform again;
    rebuild(again, c.files, c.page, Answer::yes);
    EXPECT_EQ(again.files[pagePath], c.page);
  }
}

// All three rows are matched, but two are blank; counting those would tell the user that three
// rows of texts were kept.
TEST(EditedPages, TheCountSaysOnlyTheRowsFilledIn) {
  FakePlatform platform;
  rebuild(platform, {u"a.jpg", u"b.jpg", u"c.jpg"}, page({row("1", "a.jpg", "茶杯", "10元"), blankRow("b.jpg"), blankRow("c.jpg")}),
          Answer::yes);
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_NE(platform.messages[0].find("保留了 1 行填好的名称和价格；新图片 0 张"), Text::npos) << platform.messages[0];
}

// Code page 936 as some Windows read it: '?' for a byte pair it has no character for. The page is
// then read once more, decoded whole, after its first rows were already taken in: each row counts
// once.
TEST(EditedPages, APageReadOnceMoreIsTakenInOnce) {
  struct QuestionMarks : FakePlatform {
    std::u16string fromGbk(std::string_view bytes) override {
      std::u16string out = FakePlatform::fromGbk(bytes);
      std::replace(out.begin(), out.end(), u'\uFFFD', u'?');
      return out;
    }
  } platform;
  rebuild(platform, {u"a.jpg", u"b.jpg"}, page({row("1", "a.jpg", "茶杯", "10元"), row("2", "b.jpg", "碗\xA1\x40", "5元")}),
          Answer::yes);
  ASSERT_EQ(platform.threeWayQuestions.size(), 1u);
  EXPECT_EQ(platform.threeWayQuestions[0].find("注意"), Text::npos) << platform.threeWayQuestions[0];
  EXPECT_EQ(platform.files[pagePath], page({row("1", "a.jpg", "茶杯", "10元"), row("2", "b.jpg", "碗?", "5元")}));
}

// Notepad saves as UTF-8 and leaves the gb2312 meta; GB18030 holds GBK whole.
TEST(EditedPages, EncodingsASellersToolsLeave) {
  // The € tests more than the Chinese text does: it is held differently in GBK and GB18030, and
  // comes out as an entity in the new page.
  const Text gbkPage = page({row("1", "图.jpg", "茶杯€", "价")});
  struct Case {
    const char* what;
    std::string earlier;
  } cases[] = {
      {"UTF-8 under a gb2312 meta", convert(gbkPage, "GBK", "UTF-8")},
      {"GB18030 declared", [&] {
         Text p = convert(convert(gbkPage, "GBK", "UTF-8"), "UTF-8", "GB18030");
         // Rewrites the declaration after the conversion, so that it agrees with the bytes. The 6
         // is the length of the first "gb2312" in the page, the one declared.
         return p.replace(p.find("gb2312"), 6, "GB18030");
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakePlatform fresh;
    rebuild(fresh, {u"图.jpg"}, c.earlier, Answer::yes);
    // Were the declared gb2312 believed for UTF-8 bytes, the name would come out as other
    // characters and the picture's name would not match the file.
    EXPECT_EQ(fresh.files[pagePath], page({row("1", "图.jpg", "茶杯&euro;", "价")}));
  }
}

}  // namespace

namespace {

using namespace testing_support;

// After Yes the page is the program's own: built again with nothing changed, the question says
// what it holds, and the copy already kept is not made again.
TEST(EditedPages, ASecondRebuildAfterYesWithNothingChanged) {
  // The title is added as a <p>, the form in which the program writes such notes; the end of this
  // test uses an <h1> to get the opposite.
  const Text earlier = page({row("1", "a.jpg", "茶杯", "10元"), blankRow("b.jpg")});
  FakePlatform first;
  rebuild(first, {u"a.jpg", u"b.jpg"}, withBefore(earlier, "<p>春季</p>"), Answer::yes);
  // The page as the program wrote it after Yes, which the platforms below get as their earlier
  // page.
  const Text carried = first.files[pagePath];

  FakePlatform second;
  second.files[copyPath] = carried;
  second.files["C:\\图片\\报价单备份\\报价单-20261221-090506-3.html"] = "older";
  // The fake keeps folder listings apart from file contents, so a copy has to be entered in both
  // to be found and read. The time in the name decides which is the latest: 090507 comes after
  // 090506, even though the other has the higher number at its end.
  second.folders["C:\\图片\\报价单备份\\报价单-*.html"] = {u"报价单-20261221-090506-3.html", u"报价单-20261221-090507.html"};
  rebuild(second, {u"a.jpg", u"b.jpg"}, carried, Answer::yes);
  ASSERT_EQ(second.threeWayQuestions.size(), 1u);
  const Text& q = second.threeWayQuestions[0];
  EXPECT_TRUE(q.starts_with("文件夹里已经有一份 报价单.html，是本程序上次做的，里面有 1 行填好了名称和价格。")) << q;
  EXPECT_NE(q.find("点“取消”"), Text::npos);
  EXPECT_EQ(second.files[pagePath], carried);
  // The three are the page, the copy that was there and the older one.
  EXPECT_EQ(second.files.size(), 3u) << "no copy more";
  ASSERT_EQ(second.messages.size(), 1u);
  EXPECT_NE(second.messages[0].find("和备份里最近的一份一模一样，没有再备份一次：\r\n" + copyPath), Text::npos) << second.messages[0];

  // A picture more in the folder since: the page is still the program's own.
  FakePlatform more;
  rebuild(more, {u"a.jpg", u"c.jpg", u"b.jpg"}, carried, Answer::yes);
  EXPECT_TRUE(more.threeWayQuestions.at(0).starts_with("文件夹里已经有一份 报价单.html，是本程序上次做的，里面有 1 行"));
  // The new picture stands second in the folder's list, so its blank row goes between the two
  // carried ones, and the note stays above the table.
  EXPECT_EQ(more.files[pagePath], withBefore(page({row("1", "a.jpg", "茶杯", "10元"), blankRow("c.jpg"), blankRow("b.jpg")}),
                                             "<p>春季</p>\r\n"));

  // Changed since, it is copied again; and a page someone edited is said to be changed.
  FakePlatform third;
  // The latest copy has other content, so the page is not yet kept and must be copied. The plain
  // name is taken by that copy, which leads to "-2".
  third.files[copyPath] = "another";
  third.folders["C:\\图片\\报价单备份\\报价单-*.html"] = {u"报价单-20261221-090507.html"};
  rebuild(third, {u"a.jpg", u"b.jpg"}, carried, Answer::yes);
  EXPECT_EQ(third.files["C:\\图片\\报价单备份\\报价单-20261221-090507-2.html"], carried);
  FakePlatform edited;
  // A heading is markup the program does not write, so the page counts as changed by someone
  // although its texts are the same as before.
  rebuild(edited, {u"a.jpg", u"b.jpg"}, withBefore(earlier, "<h1>春季</h1>"), Answer::yes);
  EXPECT_TRUE(edited.threeWayQuestions.at(0).starts_with("文件夹里已经有一份 报价单.html，而且它被修改过"));
}

}  // namespace
