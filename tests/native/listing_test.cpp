#include <gtest/gtest.h>

#include "fake_platform.h"
#include "pricelist/names.h"
#include "pricelist/program.h"

using namespace pricelist;
using testing_support::FakePlatform;

namespace {

// Members are built in the order declared: the program needs the platform, and the sheet is a
// reference into the program. Reordering them would use an object before it exists. Each test gets
// a new fixture, so no listing carries over.
struct Listing : ::testing::Test {
  FakePlatform platform;
  Program program{platform};
  WorkSheet& sheet = program.sheet();

  // Pairs column 0, the base name, with column 1, the source form, in table order, so comparing
  // the result checks the order of the rows too.
  std::vector<std::pair<Text, Text>> rows() {
    std::vector<std::pair<Text, Text>> out;
    for (std::size_t r = 0; r < sheet.rowCount(Table::fileTable); ++r)
      out.emplace_back(sheet.cell(Table::fileTable, r, 0), sheet.cell(Table::fileTable, r, 1));
    return out;
  }
};

TEST_F(Listing, SearchPatternGetsOneBackslashAndTheAttributeFilter) {
  struct Case {
    Text field, pattern;
  } cases[] = {
      {"C:\\pics\\", "C:\\pics\\*.*"},
      {"C:\\pics", "C:\\pics\\*.*"},
      {"", "\\*.*"},
      {"\\", "\\*.*"},
      {"D:", "D:\\*.*"},
      {"C:\\乗", "C:\\乗\\*.*"},  // 乗 ends in the byte 5C, yet it is no backslash
      {"C:\\pics\\\\", "C:\\pics\\\\*.*"},
  };
  for (const Case& c : cases) {
    // Forgetting the earlier cases' searches lets the size check prove that one write makes
    // exactly one search.
    platform.searches.clear();
    sheet.write(Field::folderField, c.field);
    ASSERT_EQ(platform.searches.size(), 1u);
    EXPECT_EQ(platform.searches[0].first, c.pattern);
    EXPECT_EQ(platform.searches[0].second, 39u);
    EXPECT_EQ(sheet.read(Field::folderField), c.field);  // the field keeps what was typed
  }
}

TEST_F(Listing, RowsHoldBaseNameAndSourceFormOfEachName) {
  std::vector<std::u16string>& names = platform.folders["C:\\p\\*.*"];
  names = {u"1.jpg", u"a.b.jpg", u"图片.jpg", u".jpg", u"noext", u"a&b #1 100%.png", u"乗.png", u"產品.png",
           u"\U0001F600.png", u"报价单.HTML", u"€.gif", u" lead.jpg", u"trail.jpg ", u"  a  b  .png",
           u" \U0001F600 x.png", u" "};
  sheet.write(Field::folderField, "C:\\p\\");
  EXPECT_EQ(rows(), (std::vector<std::pair<Text, Text>>{
                        {"1", "1.jpg"},
                        {"a.b", "a.b.jpg"},
                        {"图片", "图片.jpg"},
                        {"", ".jpg"},
                        {"", "noext"},
                        {"a&amp;b %231 100%25", "a&amp;b %231 100%25.png"},
                        {"&#x4E57;", "&#x4E57;.png"},
                        {"&#x7522;品", "&#x7522;品.png"},
                        {"&#x1F600;", "&#x1F600;.png"},
                        {"&euro;", "&euro;.gif"},
                        // Spaces at either end, which browsers strip from an address; those inside stay.
                        {"%20lead", "%20lead.jpg"},
                        {"trail", "trail.jpg%20"},
                        {"%20%20a  b  ", "%20%20a  b  .png"},
                        {"%20&#x1F600; x", "%20&#x1F600; x.png"},
                        {"", "%20"},
                    }));
  EXPECT_EQ(sheet.caption(Caption::fileCountCaption), "此文件夹中共有15张");
  // Each source names its file: the picture's header is read from the file it shows.
  std::vector<std::u16string> pictures = names;
  std::erase(pictures, u"报价单.HTML");
  for (std::size_t r = 0; r < pictures.size(); ++r)
    EXPECT_EQ(nameOfSource(sheet.cell(Table::fileTable, r, 1), platform), pictures[r]) << r;
}

// Another instance's write in progress, or a killed one's, leaves the page's copy beside it; it
// is nobody's picture. Names that only look alike are, and so is every other file of the folder.
TEST_F(Listing, ThePagesTemporaryCopiesAreNoPictures) {
  struct Case {
    std::u16string name;
    bool listed;
  } cases[] = {
      {u"报价单.html.1234-0.tmp", false},
      {u"报价单.HTML.4294967295-100.TMP", false},
      {temporaryName(u"报价单.html", {77, 133801234567890123}, 3, true), false},
      {u"报价单.html.1234-0.part.tmp", false},
      {u"报价单.html.1234-133801234567890123-0.part.tmp", false},
      {u"报价单.html.4294967296-0.tmp", true},  // no process has that id
      {u"报价单.html.1234.tmp", true},
      {u"报价单.html.-0.tmp", true},
      {u"报价单.html.12a-0.tmp", true},
      {u"报价单.html.1-0.tmp.jpg", true},
      {u"报价单.htm.1-0.tmp", true},
      {u"x报价单.html.1-0.tmp", true},
      {u"报价单.html.1-0-0.tmp", true},  // a process that started at no time
      {u"报价单.html.1-18446744073709551616-0.tmp", true},  // a time past what the system counts
      {u"报价单.html.1-2-3-4.tmp", true},
      // Named like the file Wine's replace makes for a moment, but the user's: the program's own
      // never outlive its write.
      {u"rf12.tmp", true},
      {u"RF1A2B.TMP", true},
      {u"rf0.tmp", true},
  };
  for (const Case& c : cases) {
    platform.folders["C:\\p\\*.*"] = {u"1.jpg", c.name};
    sheet.write(Field::folderField, "C:\\p\\");
    EXPECT_EQ(sheet.rowCount(Table::fileTable), c.listed ? 2u : 1u) << sheet.cell(Table::fileTable, 1, 1);
  }
  EXPECT_EQ(temporaryName(u"报价单.html", {77, 133801234567890123}, 3, true), u"报价单.html.77-133801234567890123-3.tmp");
  EXPECT_EQ(temporaryName(u"报价单.html", {77, 133801234567890123}, 3, false),
            u"报价单.html.77-133801234567890123-3.part.tmp");
  // The process that wrote it, with the time it started where the name says it; older versions
  // named the process alone.
  struct Named {
    std::u16string_view name;
    std::optional<Writer> writer;
    bool whole;
  } named[] = {{u"报价单.html.77-3.tmp", Writer{77, 0}, true},
               {u"报价单.HTML.77-3.PART.tmp", Writer{77, 0}, false},
               {u"报价单.html.77-133801234567890123-3.tmp", Writer{77, 133801234567890123}, true},
               {u"报价单.html.77-133801234567890123-3.part.tmp", Writer{77, 133801234567890123}, false},
               {u"a.txt.77-3.tmp", std::nullopt, false},
               {u"报价单.html.77-3.partial.tmp", std::nullopt, false},
               {u"报价单.html.77-3.part", std::nullopt, false}};
  for (const Named& n : named) {
    std::optional<Temporary> t = temporaryOf(n.name, u"报价单.html");
    EXPECT_EQ(t.has_value(), n.writer.has_value());
    if (t && n.writer) {
      EXPECT_EQ(t->writer, *n.writer);
      EXPECT_EQ(t->whole, n.whole);
    }
  }
}

// LibreOffice's lock file and Word's or WPS's owner file lie beside the page while it is open:
// they belong to the page. Only those exact names; Windows compares names without case.
TEST_F(Listing, TheWordProcessorsLockFilesOfThePageAreNoPictures) {
  struct Case {
    std::u16string name;
    bool listed;
  } cases[] = {
      {u".~lock.报价单.html#", false}, {u"~$报价单.html", false},       {u".~LOCK.报价单.HTML#", false},
      {u"~$报价单.HTML", false},       {u".~lock.报价单.html", true},   {u".~lock.其他.html#", true},
      {u"~$其他.docx", true},          {u"~$报价单.html.jpg", true},    {u"~报价单.html", true},
  };
  // The folder text is the same each time, yet every write lists again, so each case sees its own
  // names.
  for (const Case& c : cases) {
    platform.folders["C:\\p\\*.*"] = {u"1.jpg", c.name};
    sheet.write(Field::folderField, "C:\\p\\");
    EXPECT_EQ(sheet.rowCount(Table::fileTable), c.listed ? 2u : 1u) << sheet.cell(Table::fileTable, 1, 1);
  }
}

// Names compared as Windows compares file names: case folded in the scripts sellers name files in.
TEST(FileNames, ComparedAsWindowsComparesThem) {
  struct Case {
    std::u16string a, b;
    bool same;
  } cases[] = {
      {u"3.PNG", u"3.png", true},     {u"ÉTÉ.JPG", u"été.jpg", true}, {u"ДОМ.jpg", u"дом.jpg", true},
      {u"ΑΒΓ.jpg", u"αβγ.jpg", true}, {u"ＡＢ.jpg", u"ａｂ.jpg", true}, {u"ŁÓDŹ.png", u"łódź.png", true},
      {u"Ÿ.png", u"ÿ.png", true},     {u"3.png", u"3.png ", false},   {u"a.jpg", u"b.jpg", false},
      {u"÷.png", u"×.png", false},     {u"茶.jpg", u"茶.JPG", true},
      {u"АЯЀЏ.jpg", u"аяѐџ.jpg", true},  // the first and last letters of both Cyrillic ranges
  };
  for (const Case& c : cases) EXPECT_EQ(sameFileName(c.a, c.b), c.same);
}

TEST_F(Listing, EveryChangeListsAfreshAndAMissingFolderCountsZero) {
  platform.folders["C:\\a\\*.*"] = {u"1.jpg", u"2.jpg"};
  platform.folders["C:\\b\\*.*"] = {u"x.png"};
  sheet.write(Field::folderField, "C:\\a");
  sheet.write(Field::folderField, "C:\\b");
  EXPECT_EQ(rows(), (std::vector<std::pair<Text, Text>>{{"x", "x.png"}}));
  // Writing the text already in the field still searches, which makes three searches for three
  // writes. The row count stays 1 because the old rows are replaced, not added to.
  sheet.write(Field::folderField, "C:\\b");
  EXPECT_EQ(platform.searches.size(), 3u);
  EXPECT_EQ(sheet.rowCount(Table::fileTable), 1u);
  sheet.write(Field::folderField, "C:\\missing");
  EXPECT_EQ(sheet.rowCount(Table::fileTable), 0u);
  EXPECT_EQ(sheet.caption(Caption::fileCountCaption), "此文件夹中共有0张");
}

TEST_F(Listing, LineCountAndPrefixEchoFollowTheirFields) {
  sheet.write(Field::placeholderList, "A\r\nB");
  EXPECT_EQ(sheet.caption(Caption::lineCountCaption), "需要替换的共有2张");
  sheet.write(Field::placeholderList, "A\r\n\r\nB");
  EXPECT_EQ(sheet.caption(Caption::lineCountCaption), "需要替换的共有3张");
  // Only CR LF parts the lines: a lone LF leaves A and B as one line, while the empty line in the
  // case before counts as one of three.
  sheet.write(Field::placeholderList, "A\nB");
  EXPECT_EQ(sheet.caption(Caption::lineCountCaption), "需要替换的共有1张");
  sheet.write(Field::prefixField, "");
  EXPECT_EQ(sheet.caption(Caption::echoCaption), "您输入的内容是");
  sheet.write(Field::prefixField, "http://img/");
  EXPECT_EQ(sheet.caption(Caption::echoCaption), "您输入的内容是http://img/");
}

TEST_F(Listing, LoadAddressesMakesOneRowPerPiece) {
  // A row from before, which loading must clear away and not add to.
  sheet.insertRow(Table::addressTable, std::nullopt, "old");
  // The pieces are A, an empty one and B. The empty line in the middle keeps its row, so later
  // rows keep their places, but the final CR LF starts no fourth row.
  sheet.write(Field::placeholderList, "A\r\n\r\nB\r\n");
  program.loadAddresses();
  ASSERT_EQ(sheet.rowCount(Table::addressTable), 3u);
  EXPECT_EQ(sheet.cell(Table::addressTable, 0, 0), "A");
  EXPECT_EQ(sheet.cell(Table::addressTable, 1, 0), "");
  EXPECT_EQ(sheet.cell(Table::addressTable, 2, 0), "B");
  // An empty list gives no rows at all, not one empty row, and the three loaded before are gone.
  sheet.write(Field::placeholderList, "");
  program.loadAddresses();
  EXPECT_EQ(sheet.rowCount(Table::addressTable), 0u);
}

}  // namespace
