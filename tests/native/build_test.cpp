#include <gtest/gtest.h>

#include "pages.h"
#include "pricelist/program.h"

using namespace pricelist;
using testing_support::FakePlatform;

namespace {

using testing_support::done;
using testing_support::folder;
using testing_support::pagePath;

Text expectedPage(const std::vector<Text>& sources, const Text& width = "100") {
  return expected_page::fresh(sources, width);
}

// A program on the fake platform, where `folder` lists as given and the folder dialog chooses it.
struct Scene : FakePlatform {
  Program program{*this};
  WorkSheet& sheet = program.sheet();

  void listing(const std::vector<std::u16string>& names) { folders[folder + "\\*.*"] = names; }
  void folderOf(const std::vector<std::u16string>& names) {
    listing(names);
    pickerAnswers.push_back(folder);
  }
};

// For the tests of one scene; a table's rows take a fresh Scene each.
struct Build : ::testing::Test {
  Scene scene;
  FakePlatform& platform = scene;
  Program& program = scene.program;
  WorkSheet& sheet = scene.sheet;

  void folderOf(const std::vector<std::u16string>& names) { scene.folderOf(names); }
};

TEST_F(Build, WritesThePageTellsAndOpensTheFolder) {
  struct Case {
    std::vector<std::u16string> names;
    std::vector<Text> sources;
  } cases[] = {
      {{}, {}},
      {{u"1.jpg"}, {"1.jpg"}},
      {{u"a.jpg", u"图片.png", u"a&b.gif"}, {"a.jpg", "图片.png", "a&amp;b.gif"}},
      {{u"1.jpg", u"2.jpg", u"3.jpg", u"4.jpg", u"5.jpg", u"6.jpg", u"7.jpg", u"8.jpg", u"9.jpg", u"10.jpg", u"11.jpg",
        u"12.jpg"},
       {"1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg", "6.jpg", "7.jpg", "8.jpg", "9.jpg", "10.jpg", "11.jpg", "12.jpg"}},
  };
  for (const Case& c : cases) {
    Scene fresh;
    Program& p = fresh.program;
    fresh.folderOf(c.names);
    p.build();
    SCOPED_TRACE(c.names.size());
    EXPECT_EQ(fresh.files[pagePath], expectedPage(c.sources));
    EXPECT_EQ(p.sheet().read(Field::codeText), fresh.files[pagePath]);
    EXPECT_EQ(fresh.messages, std::vector<Text>{done});
    EXPECT_EQ(fresh.opened, std::vector<Text>{folder + "\\"});
    EXPECT_TRUE(fresh.questions.empty());
  }
}

TEST_F(Build, LeavesEveryIntermediateResultInTheSheet) {
  folderOf({u"1.jpg", u"2.jpg"});
  sheet.write(Field::imageWidth, "80");
  program.build();
  const Text row2 = "  <tr>\r\n    <td height=\"104\">&nbsp;</td>\r\n    <td><img src=\"方形图片标注2_\" width=\"80\"  />"
                    "</td>\r\n    <td>&nbsp;</td>\r\n    <td>&nbsp;</td>\r\n  </tr>";
  EXPECT_EQ(sheet.read(Field::folderField), folder + "\\");
  EXPECT_EQ(sheet.caption(Caption::fileCountCaption), "此文件夹中共有2张");
  EXPECT_EQ(sheet.read(Field::placeholderList), "方形图片标注1_\r\n方形图片标注2_\r\n");
  EXPECT_EQ(sheet.caption(Caption::lineCountCaption), "需要替换的共有2张");
  ASSERT_EQ(sheet.rowCount(Table::addressTable), 2u);
  EXPECT_EQ(sheet.cell(Table::addressTable, 1, 0), "方形图片标注2_");
  ASSERT_EQ(sheet.rowCount(Table::pairingTable), 2u);
  EXPECT_EQ(sheet.cell(Table::pairingTable, 1, 0), "方形图片标注2_");
  EXPECT_EQ(sheet.cell(Table::pairingTable, 1, 1), "2.jpg");
  EXPECT_EQ(sheet.read(Field::lastRow), row2);
  EXPECT_TRUE(sheet.read(Field::rowBuffer).ends_with(row2));
  EXPECT_EQ(platform.files[pagePath], expectedPage({"1.jpg", "2.jpg"}, "80"));
}

TEST_F(Build, WhatTheAddressTableHeldBeforeDoesNotMatter) {
  for (const char* earlier : {"", "x\r\ny\r\nz\r\nw", "方形图片标注2_\r\n方形图片标注1_", "\r\n\r\n"}) {
    Scene fresh;
    Program& p = fresh.program;
    p.sheet().write(Field::placeholderList, earlier);
    p.loadAddresses();
    fresh.folderOf({u"a.jpg", u"b.jpg"});
    p.build();
    EXPECT_EQ(fresh.files[pagePath], expectedPage({"a.jpg", "b.jpg"})) << earlier;
    EXPECT_EQ(p.sheet().rowCount(Table::pairingTable), 2u);
  }
}

TEST_F(Build, AnEmptyFolderKeepsTheLastRowAndWritesHeaderAndFooter) {
  folderOf({});
  Text sample = sheet.read(Field::lastRow);
  program.build();
  EXPECT_EQ(sheet.read(Field::lastRow), sample);
  EXPECT_EQ(sheet.read(Field::placeholderList), "");
  EXPECT_EQ(sheet.rowCount(Table::addressTable), 0u);
  EXPECT_EQ(platform.files[pagePath], expectedPage({}));
}

TEST_F(Build, ANameHoldingALaterPlaceholderGetsItReplacedToo) {
  folderOf({u"x方形图片标注2_.jpg", u"b.jpg", u"方形图片标注1_.jpg"});
  program.build();
  EXPECT_EQ(platform.files[pagePath], expectedPage({"xb.jpg.jpg", "b.jpg", "方形图片标注1_.jpg"}));
}

TEST_F(Build, TheEarlierPageIsNoPictureOfTheNextBuild) {
  folderOf({u"1.jpg"});
  program.build();
  folderOf({u"1.jpg", u"报价单.html"});
  program.build();
  EXPECT_EQ(platform.files[pagePath], expectedPage({"1.jpg"}));
  EXPECT_TRUE(platform.questions.empty());  // the earlier page is the program's own
  EXPECT_EQ(sheet.caption(Caption::fileCountCaption), "此文件夹中共有1张");
}

TEST_F(Build, ACancelledDialogChangesNothing) {
  sheet.write(Field::folderField, "C:\\before\\");
  platform.pickerAnswers.push_back("");
  program.build();
  EXPECT_EQ(sheet.read(Field::folderField), "C:\\before\\");
  EXPECT_TRUE(platform.writes.empty());
  EXPECT_TRUE(platform.messages.empty());
  EXPECT_TRUE(platform.opened.empty());
}

TEST_F(Build, AFolderThatIsGoneIsSaidAndNothingElseHappens) {
  platform.pickerAnswers.push_back("C:\\gone");
  program.build();
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_NE(platform.messages[0].find("C:\\gone"), Text::npos);
  EXPECT_EQ(sheet.read(Field::folderField), "");
  EXPECT_TRUE(platform.writes.empty());
}

// Each failure says its own reason; that the earlier page is as it was only when there was one.
TEST_F(Build, AFailedWriteIsSaidWithThePathAndItsReasonAndNeitherToldAsDoneNorOpened) {
  struct Case {
    WriteFailure failure;
    const char* reason;
  } cases[] = {
      {WriteFailure::inUse, "正被其他程序（例如 Word 或 WPS）打开着"},
      {WriteFailure::accessDenied, "没有在这个文件夹里写文件的权限"},
      {WriteFailure::folderMissing, "这个文件夹已经不存在了"},
      {WriteFailure::diskFull, "磁盘空间不足"},
      {WriteFailure::linked, "是一个链接，指向另一个文件"},
      {WriteFailure::writtenMeanwhile, "另一个程序（也许是同时打开的另一个报价单制作器）也在写这个文件"},
      {WriteFailure::folderInTheWay, "名叫“报价单.html”的子文件夹"},
      {WriteFailure::other, "写入文件时出错"},
  };
  for (const Case& c : cases) {
    for (bool earlier : {false, true}) {
      SCOPED_TRACE(c.reason);
      FakePlatform fresh;
      Program p{fresh};
      fresh.folders[folder + "\\*.*"] = {u"1.jpg"};
      fresh.pickerAnswers.push_back(folder);
      if (earlier) fresh.files[pagePath] = expectedPage({});
      fresh.failWith = c.failure;
      p.build();
      ASSERT_EQ(fresh.messages.size(), 1u);
      const Text& said = fresh.messages[0];
      EXPECT_TRUE(said.starts_with("报价单没有保存成功：\r\nC:\\图片\\报价单.html\r\n\r\n")) << said;
      EXPECT_NE(said.find(c.reason), Text::npos) << said;
      for (const Case& other : cases) {
        if (other.failure != c.failure) {
          EXPECT_EQ(said.find(other.reason), Text::npos) << said;
        }
      }
      EXPECT_EQ(said.ends_with("\r\n原来的文件没有被改动。"), earlier) << said;
      EXPECT_TRUE(fresh.opened.empty());
      EXPECT_EQ(p.sheet().read(Field::codeText), expectedPage({"1.jpg"}));  // the work stays in the sheet
    }
  }
}

// The width goes into every row exactly as typed, whatever the user means by it; only what would
// end its quoted attribute, or a width longer than any width is, is said, before the dialog, and
// the field is never written.
TEST_F(Build, TheWidthIsBuiltAsTypedUnlessItWouldEndItsAttributeOrIsTooLong) {
  struct Case {
    Text typed;
    const char* fault;  // what the message names; nullptr: built with the width as typed
  };
  const Case cases[] = {
      {"100", nullptr},
      {" 120 ", nullptr},
      {"  7", nullptr},
      {"0100", nullptr},
      {"", nullptr},
      {"   ", nullptr},
      {"0", nullptr},
      {"abc", nullptr},
      {"-5", nullptr},
      {"1.5", nullptr},
      {"12 3", nullptr},
      {"100px", nullptr},
      {"50%", nullptr},
      {"１００", nullptr},
      {"宽度", nullptr},
      {"'100'", nullptr},
      // As long as a width may be, and one character longer: GBK characters, not bytes, count.
      {Text(32, '9'), nullptr},
      {"宽度宽度宽度宽度宽度宽度宽度宽度宽度宽度宽度宽度宽度宽度宽度宽度", nullptr},
      {Text(33, '9'), "最多只能有 32 个字符"},
      {Text(10000, '1'), "最多只能有 32 个字符"},
      {"\"><script>alert(1)</script>", "双引号"},
      {"100\" onerror=\"alert(1)", "双引号"},
      {"<b>", "“<”"},
      {"100>", "“>”"},
      {"&quot;", "“&”"},
      {"10\r\n0", "换行"},
      {"100\n", "换行"},
      {"\r", "换行"},
      {"\t100", "控制字符"},
      {Text("1\0" "0", 3), "控制字符"},
      {"100\x7F", "控制字符"},
  };
  enum class Way { dialog, droppedFolder, droppedFile };
  for (Way way : {Way::dialog, Way::droppedFolder, Way::droppedFile}) {
    for (const Case& c : cases) {
      SCOPED_TRACE("width [" + c.typed + "] way " + std::to_string(int(way)));
      Scene fresh;
      Program& p = fresh.program;
      fresh.folderOf({u"1.jpg"});
      fresh.answer = true;
      p.sheet().write(Field::imageWidth, c.typed);
      if (way == Way::dialog) p.build();
      if (way == Way::droppedFolder) p.buildFolder(folder);
      if (way == Way::droppedFile) p.buildFolderOfFile(folder);
      if (!c.fault) {
        EXPECT_EQ(fresh.files[pagePath], expectedPage({"1.jpg"}, c.typed));
        EXPECT_EQ(p.sheet().read(Field::imageWidth), c.typed);
        EXPECT_TRUE(fresh.focused.empty());
        EXPECT_EQ(fresh.messages, std::vector<Text>{done});
        continue;
      }
      ASSERT_EQ(fresh.messages.size(), 1u);
      EXPECT_TRUE(fresh.messages[0].starts_with("“图片宽度”")) << fresh.messages[0];
      EXPECT_TRUE(fresh.messages[0].ends_with("\r\n请改好“图片宽度”（例如 100），再做报价单。")) << fresh.messages[0];
      EXPECT_NE(fresh.messages[0].find(c.fault), Text::npos) << fresh.messages[0];
      EXPECT_EQ(fresh.focused, std::vector<Field>{Field::imageWidth});
      EXPECT_TRUE(fresh.startFolders.empty());  // no dialog
      EXPECT_TRUE(fresh.questions.empty());
      EXPECT_TRUE(fresh.searches.empty());
      EXPECT_TRUE(fresh.writes.empty());
      EXPECT_TRUE(fresh.opened.empty());
      EXPECT_EQ(p.sheet().read(Field::imageWidth), c.typed);
      EXPECT_EQ(p.sheet().read(Field::folderField), "");
      EXPECT_EQ(p.sheet().read(Field::codeText), "");
    }
  }
}

// Where the user typed or pasted a folder, the dialog opens there; what it gives is built.
TEST_F(Build, TheDialogOpensAtTheFolderOfTheField) {
  sheet.write(Field::folderField, "D:\\typed\\");
  folderOf({u"1.jpg"});
  program.build();
  EXPECT_EQ(platform.startFolders, std::vector<Text>{"D:\\typed\\"});
  EXPECT_EQ(platform.files[pagePath], expectedPage({"1.jpg"}));
}

// A dropped picture names its folder only by the way: that folder is built once the user agrees.
TEST_F(Build, TheFolderOfADroppedFileIsBuiltOnlyWhenTheUserSaysYes) {
  for (bool yes : {false, true}) {
    Scene fresh;
    Program& p = fresh.program;
    fresh.listing({u"1.jpg"});
    fresh.answer = yes;
    p.buildFolderOfFile(folder);
    ASSERT_EQ(fresh.questions.size(), 1u);
    EXPECT_NE(fresh.questions[0].find(folder), Text::npos);
    EXPECT_EQ(fresh.files.count(pagePath), yes ? 1u : 0u);
    EXPECT_EQ(fresh.messages, yes ? std::vector<Text>{done} : std::vector<Text>{});
    EXPECT_EQ(p.sheet().read(Field::folderField), yes ? folder + "\\" : "");
  }
}

// Another program holds the page open without sharing reading: its content, perhaps the user's
// names and prices, cannot be checked, so it is not replaced, not even on a Yes.
TEST_F(Build, APageThatCannotBeReadIsNeverReplaced) {
  folderOf({u"1.jpg"});
  platform.files[pagePath] = "名称：茶杯 价格：10元";
  platform.unreadable.insert(pagePath);
  platform.answer = true;
  program.build();
  EXPECT_TRUE(platform.questions.empty());
  EXPECT_TRUE(platform.writes.empty());
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_NE(platform.messages[0].find("正被其他程序（例如 Word 或 WPS）打开着"), Text::npos) << platform.messages[0];
  EXPECT_TRUE(platform.messages[0].ends_with("原来的文件没有被改动。"));
  EXPECT_TRUE(platform.opened.empty());
}

TEST_F(Build, AnEditedPageIsReplacedOnlyWhenTheUserAgrees) {
  // Typed into the header's last cell; the one row has nothing filled in.
  const Text edited = expectedPage({"1.jpg"}).replace(expectedPage({}).size() - 40, 0, "名称：茶杯 价格：10元");
  for (Answer answer : {Answer::cancel, Answer::no, Answer::yes}) {
    FakePlatform fresh;
    Program p{fresh};
    fresh.folders[folder + "\\*.*"] = {u"1.jpg"};
    fresh.pickerAnswers.push_back(folder);
    fresh.files[pagePath] = edited;
    fresh.threeWayAnswer = answer;
    p.build();
    bool replaced = answer != Answer::cancel;
    EXPECT_EQ(fresh.threeWayQuestions.size(), 1u);
    if (answer == Answer::yes) {
      EXPECT_NE(fresh.files[pagePath].find("名称：茶杯 价格：10元"), Text::npos) << "kept as the seller's own column";
    } else {
      EXPECT_EQ(fresh.files[pagePath], replaced ? expectedPage({"1.jpg"}) : edited);
    }
    EXPECT_EQ(fresh.messages.size(), replaced ? 1u : 0u);
    if (replaced) {
      EXPECT_TRUE(fresh.messages[0].starts_with(done + "\r\n\r\n原来的报价单已原样备份在："));
    }
  }
}

TEST_F(Build, APageAsTheProgramWritesItIsReplacedWithoutAQuestion) {
  for (const Text& earlier : {Text(), expectedPage({}), expectedPage({"a b.jpg", "图.png"}, ""), expectedPage({"x"}, "33%")}) {
    Scene fresh;
    Program& p = fresh.program;
    fresh.folderOf({u"1.jpg"});
    fresh.files[pagePath] = earlier;
    p.build();
    EXPECT_TRUE(fresh.questions.empty());
    EXPECT_EQ(fresh.files[pagePath], expectedPage({"1.jpg"}));
  }
}

TEST_F(Build, ClearAllEmptiesFieldsAndCaptionsAndKeepsTheTables) {
  folderOf({u"1.jpg"});
  program.build();
  sheet.write(Field::prefixField, "x");
  std::size_t addresses = sheet.rowCount(Table::addressTable), pairs = sheet.rowCount(Table::pairingTable);
  Text rowBuffer = sheet.read(Field::rowBuffer), lastRow = sheet.read(Field::lastRow);
  for (int press = 1; press <= 2; ++press) {
    platform.messages.clear();
    program.clearAll();
    for (Field f : {Field::placeholderList, Field::folderField, Field::codeText, Field::prefixField})
      EXPECT_EQ(sheet.read(f), "");
    for (Caption c : {Caption::lineCountCaption, Caption::fileCountCaption, Caption::echoCaption}) EXPECT_EQ(sheet.caption(c), "");
    EXPECT_EQ(sheet.rowCount(Table::addressTable), addresses);
    EXPECT_EQ(sheet.rowCount(Table::pairingTable), pairs);
    EXPECT_EQ(sheet.read(Field::rowBuffer), rowBuffer);
    EXPECT_EQ(sheet.read(Field::lastRow), lastRow);
    EXPECT_EQ(platform.messages, std::vector<Text>{"欢迎使用！请按提示操作，开始 第一步！"});
  }
  EXPECT_EQ(platform.searches.back().first, "\\*.*");  // the emptied folder field was listed
  program.applyReplacements();
  EXPECT_EQ(sheet.read(Field::codeText), "");
}

TEST_F(Build, CopyHandsTheCodeTextOverUnchangedAndAlwaysSaysSo) {
  for (const Text& code : {Text(), Text("<p>一\r\n二</p>\r\n")}) {
    platform.messages.clear();
    sheet.write(Field::codeText, code);
    program.copy();
    EXPECT_EQ(platform.clipboard.back(), code);
    EXPECT_EQ(platform.messages, std::vector<Text>{"复制成功！直接黏贴到网店即可！"});
  }
}

// The folder opened, or a word why not; nothing of the shell's own reaches the user.
TEST_F(Build, OpenFolderHandsTheFieldToTheShellOrSaysWhyNot) {
  struct Case {
    Text field;
    bool fails;
    std::vector<Text> opened;
    const char* says;  // nothing: not a word
  } cases[] = {
      {"C:\\图片\\", false, {"C:\\图片\\"}, nullptr},
      {"C:\\图片\\", true, {"C:\\图片\\"}, "没能打开这个文件夹：\r\nC:\\图片\\\r\n"},
      {"", false, {}, "还没有选择文件夹"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field + (c.fails ? " fails" : ""));
    FakePlatform fresh;
    Program p{fresh};
    fresh.openFails = c.fails;
    p.sheet().write(Field::folderField, c.field);
    p.openFolder();
    EXPECT_EQ(fresh.opened, c.opened);
    ASSERT_EQ(fresh.messages.size(), c.says ? 1u : 0u);
    if (c.says) {
      EXPECT_NE(fresh.messages[0].find(c.says), Text::npos) << fresh.messages[0];
    }
  }
}

// A clipboard another program holds open: no success is claimed.
TEST_F(Build, CopySaysSoOnlyWhenTheClipboardTookTheText) {
  sheet.write(Field::codeText, "<table></table>");
  platform.clipboardHeld = true;
  program.copy();
  platform.clipboardHeld = false;
  program.copy();
  EXPECT_EQ(platform.clipboard, std::vector<Text>{"<table></table>"});
  ASSERT_EQ(platform.messages.size(), 2u);
  EXPECT_EQ(platform.messages[0], "没有复制成功：剪贴板正被另一个程序占用着。请稍等一下，再点一次“↑复制”。");
  EXPECT_EQ(platform.messages[1], "复制成功！直接黏贴到网店即可！");
}

// The shell that cannot open the folder after a build: the page is made, and the user is told.
TEST_F(Build, AFolderTheShellCannotOpenAfterABuildIsSaid) {
  platform.folders[folder + "\\*.*"] = {u"1.jpg"};
  platform.pickerAnswers.push_back(folder);
  platform.openFails = true;
  program.build();
  EXPECT_EQ(platform.files[pagePath], expectedPage({"1.jpg"}));
  ASSERT_EQ(platform.messages.size(), 2u);
  EXPECT_EQ(platform.messages[0], done);
  EXPECT_TRUE(platform.messages[1].starts_with("报价单已经做好了，但是没能打开这个文件夹：\r\nC:\\图片\\\r\n")) << platform.messages[1];
}

}  // namespace
