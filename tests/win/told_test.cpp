// What the window tells the seller (app/told.h), by the facts each message names: which message
// came with which facts, not its wording, which is read and revised in the catalogue alone.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/gbk.h"
#include "app/told.h"
#include "tests/win/driver.h"
#include "tests/win/told_facts.h"

namespace {

using app::pictures::Made;
using Outcome = Made::Outcome;

// The path holds no digits, so a number that counts() finds in a message cannot have come from the
// folder.
const std::wstring folder = L"D:\\商品图片\\春季";

// The catalogue's texts are GBK and the facts are wide, so the text is widened before the search.
// The check stops at the first fact it does not find.
testing::AssertionResult names(const std::string& gbk, const std::vector<std::wstring>& facts) {
  return told_facts::names(app::toWide(gbk), facts);
}
// A run of digits must equal n exactly: "报价单-01.jpg" yields "01", which does not pass for a count
// of 1.
testing::AssertionResult counts(const std::string& gbk, std::size_t n) { return told_facts::counts(app::toWide(gbk), n); }

// Every text of the catalogue is one GBK spells, whole: the box shows what was written.
testing::AssertionResult spelled(const std::string& gbk) {
  // An empty text would survive the round trip below, and names() accepts it when a case lists no
  // facts, so it is refused here.
  if (gbk.empty()) return testing::AssertionFailure() << "nothing said";
  bool lossless = false;
  // The bytes must come back unchanged from GBK to wide and back. The flag starts false, so toGbk
  // has to set it to true; || reads it only after that call.
  if (app::toGbk(app::toWide(gbk), &lossless) != gbk || !lossless) return testing::AssertionFailure() << "not GBK";
  return testing::AssertionSuccess();
}

Made madeWith(Outcome outcome) {
  Made made;
  made.outcome = outcome;
  return made;
}

// Runs each case through picturesMade and checks spelling, facts, count and omissions, then
// compares the text with those of all earlier cases.
TEST(Told, EachEndOfAPicturesRunNamesItsFactsAndIsAMessageOfItsOwn) {
  struct Case {
    const char* what;
    Made made;
    std::vector<std::wstring> facts;
    // Rows that stop after their facts get an empty list here and a count of 0, which skips the
    // counting.
    std::vector<std::wstring> notNamed = {};
    std::size_t count = 0;  // the pictures counted in it, if any
  };
  Made made = madeWith(Outcome::made);
  made.numbered = 3;
  made.longParts = 1;
  Made oneEach = madeWith(Outcome::made);
  oneEach.numbered = 1;
  oneEach.longParts = 1;
  Made inParts = madeWith(Outcome::made);
  inParts.numbered = 12;
  inParts.longParts = 2;
  // These are copies, so the order matters: made has its counts by now, and later changes to it
  // would not reach this one.
  Made missing = made;
  missing.missing = {L"5.jpg", L"红色.png", L"c.gif", L"d.jpg", L"e.jpg", L"第六.jpg", L"第七.jpg"};
  Made held = madeWith(Outcome::held);
  held.held = L"报价单-02.jpg";
  Made charset = madeWith(Outcome::unreadableCharset);
  charset.charset = "x-mac-chinesesimp";
  Made astray = madeWith(Outcome::accessDenied);
  astray.astray = {{L"报价单-长图-2.jpg", L"报价单图片.12-3.tmp"}};
  astray.placedNew = {L"报价单-01.jpg"};
  // Same facts as astray except for the flag, so the two messages must differ by what the flag
  // adds.
  Made lastRuns = astray;
  lastRuns.lastRunsSet = true;
  // Shares its outcome with the plain "disk full" case, and neither lists a fact; only the
  // comparison with earlier texts shows that the flag changes the message.
  Made unsettled = madeWith(Outcome::diskFull);
  unsettled.unsettled = true;
  Made goneAstray = astray;
  goneAstray.outcome = Outcome::setFolderGone;
  Made failedAstray = astray;
  failedAstray.outcome = Outcome::failed;
  // Both begin with folder, so a message naming either also satisfies a row that asks for folder
  // alone.
  const std::wstring set = folder + L"\\报价单图片", page = folder + L"\\报价单.html";
  // Counts add the numbered pictures and the long parts: 3 + 1 = 4, 1 + 1 = 2, 12 + 2 = 14. With
  // pictures missing, the count is the 7 missing names instead, of which five are spelled out. Of
  // three numbered pictures the first and last are named, 02 is not.
  const Case cases[] = {
      {"made", made, {set, L"报价单-01.jpg", L"报价单-03.jpg", L"报价单-长图.jpg"}, {L"报价单-02.jpg"}, 4},
      {"one of each", oneEach, {set, L"报价单-01.jpg", L"报价单-长图.jpg"}, {}, 2},
      {"the long picture in parts", inParts, {set, L"报价单-01.jpg", L"报价单-12.jpg", L"报价单-长图-1.jpg", L"报价单-长图-2.jpg"}, {}, 14},
      {"pictures missing: the first five named", missing, {L"5.jpg", L"红色.png", L"c.gif", L"d.jpg", L"e.jpg"}, {L"第六.jpg", L"第七.jpg"}, 7},
      {"no folder", madeWith(Outcome::noFolder), {folder}},
      {"no page", madeWith(Outcome::noPage), {folder}},
      {"the page held", madeWith(Outcome::pageHeld), {page}},
      {"a character set it cannot read", charset, {page, L"x-mac-chinesesimp"}},
      {"no picture rows", madeWith(Outcome::noPictureRows), {page}},
      {"报价单图片 a file", madeWith(Outcome::setIsAFile), {folder}},
      {"报价单图片 a link", madeWith(Outcome::setIsALink), {folder}},
      {"报价单图片 gone", madeWith(Outcome::setFolderGone), {set}},
      {"disk full", madeWith(Outcome::diskFull), {}},
      {"access denied", madeWith(Outcome::accessDenied), {folder}},
      {"a picture held", held, {L"报价单-02.jpg"}},
      {"failed", madeWith(Outcome::failed), {}},
      {"earlier pictures astray", astray, {folder, L"报价单-长图-2.jpg", L"报价单图片.12-3.tmp", L"报价单-01.jpg"}},
      {"astray since the last run", lastRuns, {L"报价单-长图-2.jpg", L"报价单图片.12-3.tmp", L"报价单-01.jpg"}},
      {"left at a step not known", unsettled, {}},
      {"gone, with pictures astray", goneAstray, {set, L"报价单-长图-2.jpg", L"报价单图片.12-3.tmp"}},
      {"failed, with pictures astray", failedAstray, {L"报价单-长图-2.jpg", L"报价单图片.12-3.tmp"}},
  };
  // Several cases expect the same facts, such as the folder alone, so the texts are kept to prove
  // that each has a wording of its own.
  std::vector<std::string> said;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = app::told::picturesMade(c.made, folder);
    EXPECT_TRUE(spelled(text));
    EXPECT_TRUE(names(text, c.facts));
    if (c.count) {
      EXPECT_TRUE(counts(text, c.count));
    }
    // Each name is tried alone: names() fails as soon as one is absent, so a whole list would pass
    // here even if another of its names were in the text.
    for (const std::wstring& other : c.notNamed) EXPECT_FALSE(names(text, {other})) << driver::utf8(other);
    for (const std::string& before : said) EXPECT_NE(text, before) << "the same message as an earlier case";
    said.push_back(text);
  }
}

TEST(Told, TheWindowsOtherMessagesAreEachOfTheirOwn) {
  using app::told::Unexpected;
  // Failures below report positions in this list, not names, so count from 0 to find the message
  // meant.
  const std::vector<std::string> texts = {
      app::told::stepFailed(Unexpected::outOfMemory), app::told::stepFailed(Unexpected::libraryError),
      app::told::stepFailed(Unexpected::unknown),     app::told::crashed(),
      app::told::shippedPageUnavailable(),            app::told::folderNameUnusable(),
      app::told::severalStartItems(),                 app::told::noFolderForPictures(),
      app::told::picturesFolderNotOpened(),           app::told::picturesUnderWay(),
  };
  for (std::size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(spelled(texts[i]));
    // Comparing only with earlier entries covers each pair once.
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(texts[i], texts[j]) << j;
  }
  // The several start items' refusal is a C string of the program's whole run.
  EXPECT_EQ(app::told::severalStartItems(), app::told::severalStartItems());
}

TEST(Told, TheButtonCountsTheRowsDrawn) {
  // The rows drawn come first, then the total, in plain digits: no padding, and no separators even
  // in 1234567. Zero drawn is shown as well.
  EXPECT_TRUE(names(app::told::picturesProgress(3, 40), {L"3/40"}));
  EXPECT_TRUE(names(app::told::picturesProgress(0, 1234567), {L"0/1234567"}));
  EXPECT_NE(app::told::picturesProgress(3, 40), app::told::picturesProgress(4, 40));
}

}  // namespace
