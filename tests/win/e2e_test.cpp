// The real program, driven from outside as a user drives it: click the build button, answer the
// folder dialog and the message box, then look at the page in the folder and at what the shell
// was asked to open.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/win/program_run.h"

namespace {

using driver::completion;
using driver::expectedPage;
using driver::ProgramRun;
using driver::TempFolder;

TEST(EndToEnd, BuildsThePageOfTheChosenFolder) {
  driver::ShellHook shell;
  TempFolder pictures(L"商品图片");
  for (const wchar_t* name : {L"10.png", L"2.png", L"图片.jpg", L"1.png", L"x y%#.png", L"a&b.jpg"})
    driver::writeBytes(pictures / name, "picture");

  ProgramRun run;
  ASSERT_NO_FATAL_FAILURE(run.openFolderDialog());
  ASSERT_NO_FATAL_FAILURE(run.choose(pictures.path()));
  HWND box = run.messageBox();
  ASSERT_NE(box, nullptr) << "completion message";
  EXPECT_EQ(driver::messageText(box), completion);
  EXPECT_EQ(driver::visibleButtons(box), std::set<int>{IDOK});
  driver::pressButton(box, IDOK);

  EXPECT_TRUE(driver::waitFor([&] { return !shell.opened().empty(); })) << "the shell opens the folder";
  EXPECT_EQ(shell.opened(), std::vector<std::wstring>{pictures.path()});
  EXPECT_NE(run.close(), STILL_ACTIVE);

  // Explorer's order; names as the image source attribute needs them.
  EXPECT_EQ(driver::readBytes(pictures / L"报价单.html"),
            expectedPage({"1.png", "2.png", "10.png", "a&amp;b.jpg", "x y%25%23.png", "图片.jpg"}));
}

// A page already in the folder: the program's own is replaced, one the user changed only when
// the user says so, and one that another program holds stays as it is, which the user is told.
TEST(EndToEnd, AnEarlierPageIsReplacedWhenItIsTheProgramsOwnOrTheUserAgrees) {
  const std::string fresh = expectedPage({"1.png"});
  std::string edited = fresh;
  edited.insert(edited.find("&nbsp;"), "名称和价格");  // filled in by the user
  struct Case {
    const char* what;
    std::string earlier;
    const wchar_t* heldWith;  // share mode of a program holding it; none: not held
    std::optional<int> answer;  // to the question whether to replace it; none: not asked
    bool replaced;
  };
  const Case cases[] = {
      {"its own page", fresh, nullptr, std::nullopt, true},
      {"edited, keep it", edited, nullptr, IDNO, false},
      {"edited, replace it", edited, nullptr, IDYES, true},
      {"held by Word", fresh, L"none", std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    driver::ShellHook shell;
    TempFolder pictures(L"商品图片");
    driver::writeBytes(pictures / L"1.png", "picture");
    driver::writeBytes(pictures / L"报价单.html", c.earlier);
    std::optional<driver::Process> holder;
    if (c.heldWith) {
      holder.emplace(driver::tool(L"hold_file"), std::vector<std::wstring>{pictures / L"报价单.html", c.heldWith}, true);
      ASSERT_EQ(holder->readLine(), "ready");
    }

    ProgramRun run;
    ASSERT_NO_FATAL_FAILURE(run.openFolderDialog());
    ASSERT_NO_FATAL_FAILURE(run.choose(pictures.path()));
    HWND box = run.messageBox();
    ASSERT_NE(box, nullptr);
    if (c.answer) {
      EXPECT_EQ(driver::visibleButtons(box), (std::set<int>{IDYES, IDNO}));
      driver::pressButton(box, *c.answer);
      if (c.answer == IDYES) box = run.messageBox(box);
    }
    if (!c.answer || c.answer == IDYES) {
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(driver::visibleButtons(box), std::set<int>{IDOK});
      EXPECT_EQ(driver::messageText(box) == completion, c.replaced);
      driver::pressButton(box, IDOK);
    }
    if (c.replaced) {
      EXPECT_TRUE(driver::waitFor([&] { return !shell.opened().empty(); }));
    }
    EXPECT_TRUE(driver::waitFor([&] { return !IsWindow(box); }));
    run.settle();
    EXPECT_FALSE(run.showsMessageBox());
    EXPECT_NE(run.close(), STILL_ACTIVE);
    if (holder) {
      holder->closeInput();
      EXPECT_EQ(holder->wait(), 0u);
    }

    EXPECT_EQ(driver::readBytes(pictures / L"报价单.html"), c.replaced ? fresh : c.earlier);
    EXPECT_EQ(driver::entries(pictures.path()), (std::vector<std::wstring>{L"1.png", L"报价单.html"}));
    EXPECT_EQ(shell.opened(), c.replaced ? std::vector<std::wstring>{pictures.path()} : std::vector<std::wstring>{});
  }
}

TEST(EndToEnd, ACancelledDialogWritesNothing) {
  driver::ShellHook shell;
  TempFolder pictures(L"商品图片");
  driver::writeBytes(pictures / L"1.png", "picture");

  ProgramRun run;
  ASSERT_NO_FATAL_FAILURE(run.openFolderDialog());
  HWND dialog = run.dialog();
  run.cancel();
  EXPECT_TRUE(driver::waitFor([&] { return !IsWindow(dialog); }));
  run.settle();
  EXPECT_FALSE(run.showsMessageBox());
  EXPECT_NE(run.close(), STILL_ACTIVE);

  EXPECT_EQ(driver::entries(pictures.path()), std::vector<std::wstring>{L"1.png"});
  EXPECT_TRUE(shell.opened().empty());
}

}  // namespace
