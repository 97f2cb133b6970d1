// A rebuild whose page is saved again in its last moments, or whose kept copy or folder changes
// under it: what the seller saved last is the page or a copy the message names, and no message
// names a copy that is not there.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/native/pages.h"

using namespace pricelist;

namespace {

using namespace testing_support;

const Text editedByHand = page({row("1", "a.jpg", "茶杯", "10元"), blankRow("b.jpg")});
const Text savedLater = page({row("1", "a.jpg", "新的名字", "20元"), blankRow("b.jpg")});
const Text keptFolder = "C:\\图片\\报价单备份\\";

// The path a text names after `said`, up to the end of its line.
Text namedAfter(const Text& text, const Text& said) {
  std::size_t at = text.find(said);
  if (at == Text::npos) return {};
  at += said.size();
  return text.substr(at, text.find("\r\n", at) - at);
}

std::vector<Text> copiesIn(const FakePlatform& platform) {
  std::vector<Text> copies;
  for (const auto& [path, bytes] : platform.files)
    if (path.starts_with(keptFolder)) copies.push_back(path);
  return copies;
}

// A save that lands after the last check, as the replace takes the page off its name: the new
// page goes in, and the save is moved into the kept pages' folder as it is and named; where that
// folder cannot take it, it gets a name of its own in the picture folder.
TEST(LastMoments, ASaveAfterTheLastCheckIsKeptAndNamed) {
  for (bool keptFolderUsable : {true, false}) {
    SCOPED_TRACE(keptFolderUsable ? "into 报价单备份" : "beside the page");
    struct LinkedLater : FakePlatform {
      bool linkNow = false;
      FolderMade makeFolder(const Text& path) override {
        if (linkNow) return FolderMade::linked;
        return FakePlatform::makeFolder(path);
      }
    } fresh;
    fresh.inTheReplace = [&] {
      fresh.files[pagePath] = savedLater;
      fresh.linkNow = !keptFolderUsable;
    };
    rebuild(fresh, {u"a.jpg", u"b.jpg"}, editedByHand, Answer::yes);
    EXPECT_EQ(fresh.files[pagePath], editedByHand) << "the page keeps what was read and answered about";
    ASSERT_EQ(fresh.messages.size(), 1u);
    const Text& said = fresh.messages[0];
    EXPECT_TRUE(said.starts_with(done + "\r\n\r\n原来的报价单已原样备份在：\r\n" + copyPath)) << said;
    const Text keptAt = keptFolderUsable ? "C:\\图片\\报价单备份\\报价单-20261221-090507-2.html"
                                         : "C:\\图片\\报价单-20261221-090507.html";
    EXPECT_TRUE(said.ends_with("就在替换报价单的那一刻，报价单.html 又被保存了一次（也许是在 Word 或 WPS 里）。"
                               "这一次保存的内容没有带到新的报价单里，它原样备份在：\r\n" +
                               keptAt))
        << said;
    EXPECT_EQ(fresh.files[keptAt], savedLater);
    EXPECT_EQ(fresh.files[copyPath], editedByHand);
    EXPECT_EQ(fresh.files.count(pagePath + Text(FakePlatform::displacedEnding)), 0u) << "moved, not copied";
  }
}

// Another instance's fresh page put there in that moment holds nothing anyone typed: it goes
// without a word, and no copy is made of it.
TEST(LastMoments, AFreshPageOfAnotherInstanceInTheLastMomentGoes) {
  FakePlatform fresh;
  fresh.inTheReplace = [&] { fresh.files[pagePath] = page({blankRow("a.jpg"), blankRow("b.jpg")}); };
  rebuild(fresh, {u"a.jpg", u"b.jpg"}, editedByHand, Answer::no);
  ASSERT_EQ(fresh.messages.size(), 1u);
  EXPECT_EQ(fresh.messages[0], done + "\r\n\r\n原来的报价单已原样备份在：\r\n" + copyPath);
  EXPECT_EQ(copiesIn(fresh), std::vector<Text>{copyPath});
  EXPECT_EQ(fresh.files.count(pagePath + Text(FakePlatform::displacedEnding)), 0u);
}

// The copy the build names is made again when it is gone by the time the build says so (another
// instance whose own write failed removed it, as earlier versions did), also when it was the
// newest copy of the same bytes, which this build did not make.
TEST(LastMoments, TheCopyNamedIsThere) {
  for (bool already : {false, true}) {
    SCOPED_TRACE(already ? "found there" : "made now");
    FakePlatform fresh;
    const Text older = "C:\\图片\\报价单备份\\报价单-20261220-080000.html";
    if (already) fresh.files[older] = editedByHand;
    fresh.folders[keptFolder + "报价单-*.html"] = {u"报价单-20261220-080000.html"};
    fresh.inTheReplace = [&] {
      for (const Text& copy : copiesIn(fresh)) fresh.files.erase(copy);
    };
    rebuild(fresh, {u"a.jpg", u"b.jpg"}, editedByHand, Answer::no);
    ASSERT_EQ(fresh.messages.size(), 1u);
    const Text& said = fresh.messages[0];
    EXPECT_EQ(copiesIn(fresh), std::vector<Text>{copyPath});
    EXPECT_EQ(fresh.files[copyPath], editedByHand);
    EXPECT_TRUE(said.starts_with(done + "\r\n\r\n原来的报价单已原样备份在：\r\n" + copyPath)) << said;
    EXPECT_EQ(said.find(older), Text::npos) << said;
  }
}

// A save that truncates the page first and writes it some moments later: the build that finds it
// empty where it held content keeps what it read, waits, reads again and asks again; a page still
// empty then is said to be so, and only OK replaces it.
TEST(LastMoments, APageFoundEmptyIsBeingSaved) {
  struct Case {
    const char* what;
    bool duringTheQuestion;  // else right before the replace
    bool writtenMeanwhile;   // the save is done by the time the build reads again
    bool ok;                 // the answer to the question about the empty page
  } cases[] = {
      {"during the question, then written", true, true, false},
      {"before the replace, then written", false, true, false},
      {"during the question, still empty, OK", true, false, true},
      {"during the question, still empty, Cancel", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakePlatform fresh;
    bool truncated = false;
    auto truncate = [&] {
      if (std::exchange(truncated, true)) return;
      fresh.files[pagePath] = "";
      if (c.writtenMeanwhile) fresh.whilePaused = [&] { fresh.files[pagePath] = savedLater; };
    };
    if (c.duringTheQuestion)
      fresh.whileAsked = truncate;
    else
      fresh.beforeReplace = truncate;
    fresh.answer = c.ok;
    rebuild(fresh, {u"a.jpg", u"b.jpg"}, editedByHand, Answer::yes);
    EXPECT_EQ(fresh.pauses.size(), 1u);
    EXPECT_EQ(fresh.files[copyPath], editedByHand) << "what was read is kept before the pause";
    if (c.writtenMeanwhile) {
      ASSERT_EQ(fresh.threeWayQuestions.size(), 2u);
      const Text& again = fresh.threeWayQuestions[1];
      EXPECT_TRUE(again.starts_with("就在刚才，报价单.html 又被保存过")) << again;
      EXPECT_EQ(fresh.files[namedAfter(again, "它改动之前的样子已经原样备份在：\r\n")], editedByHand) << again;
      EXPECT_EQ(fresh.files[pagePath], savedLater) << "what was saved last, asked about again";
      continue;
    }
    ASSERT_EQ(fresh.questions.size(), 1u);
    const Text& asked = fresh.questions[0];
    EXPECT_TRUE(asked.starts_with("文件夹里的 报价单.html 现在是空的，可是刚才读它的时候它还有内容")) << asked;
    EXPECT_NE(asked.find("它刚才的样子已经原样备份在：\r\n" + copyPath), Text::npos) << asked;
    EXPECT_EQ(fresh.files[pagePath], c.ok ? page({blankRow("a.jpg"), blankRow("b.jpg")}) : "");
    EXPECT_EQ(fresh.messages.size(), c.ok ? 1u : 0u);
  }
}

// An empty page found at the first reading held nothing the build knows of: it is replaced as
// before, without a question or a pause; what the replace took off the name is kept, as another
// program may still be writing its save into it.
TEST(LastMoments, AnEmptyPageAtTheFirstReadingIsReplacedAndKept) {
  FakePlatform fresh;
  rebuild(fresh, {u"a.jpg"}, "", Answer::yes);
  EXPECT_TRUE(fresh.threeWayQuestions.empty());
  EXPECT_TRUE(fresh.questions.empty());
  EXPECT_TRUE(fresh.pauses.empty());
  EXPECT_EQ(copiesIn(fresh), std::vector<Text>{copyPath});
  EXPECT_EQ(fresh.files[copyPath], "");
  EXPECT_EQ(fresh.files[pagePath], page({blankRow("a.jpg")}));
  ASSERT_EQ(fresh.messages.size(), 1u);
  EXPECT_EQ(fresh.messages[0], done + "\r\n\r\n原来的 报价单.html 是空的（也许另一个程序正在往里面保存），它原样备份在：\r\n" + copyPath);
}

// The folder swapped for another while the question is open, and the page with it: the page is
// asked about again with the folder listed again, and what is written is of the folder as it is.
TEST(LastMoments, AFolderSwappedDuringTheQuestionIsListedAgain) {
  FakePlatform fresh;
  const Text other = page({row("1", "x.jpg", "别的", "1元")});
  fresh.whileAsked = [&] {
    fresh.whileAsked = nullptr;
    fresh.folders[folder + "\\*.*"] = {u"x.jpg", u"y.jpg"};
    fresh.files[pagePath] = other;
  };
  rebuild(fresh, {u"a.jpg", u"b.jpg"}, editedByHand, Answer::yes);
  ASSERT_EQ(fresh.threeWayQuestions.size(), 2u);
  const Text& again = fresh.threeWayQuestions[1];
  EXPECT_EQ(again.find("a.jpg"), Text::npos) << again;
  EXPECT_EQ(again.find("都不在文件夹里"), Text::npos) << again;
  EXPECT_EQ(fresh.files[pagePath], page({row("1", "x.jpg", "别的", "1元"), blankRow("y.jpg")}));
}

}  // namespace
