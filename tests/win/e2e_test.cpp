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

TEST(EndToEnd, BuildsThePageOfTheChosenFolder) {
  driver::PicturesAndProgram scene({L"10.png", L"2.png", L"图片.jpg", L"1.png", L"x y%#.png", L"a&b.jpg"});
  auto& [shell, pictures, run] = scene;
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
    driver::PicturesAndProgram scene;
    auto& [shell, pictures, run] = scene;
    driver::writeBytes(pictures / L"报价单.html", c.earlier);
    std::optional<driver::Process> holder;
    if (c.heldWith) {
      holder.emplace(driver::tool(L"hold_file"), std::vector<std::wstring>{pictures / L"报价单.html", c.heldWith}, true);
      ASSERT_EQ(holder->readLine(), "ready");
    }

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
  driver::PicturesAndProgram scene;
  auto& [shell, pictures, run] = scene;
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

namespace {

// In a build that gives the links no web address (the download), each opens a page the program
// ships, which must exist where the browser is pointed at it: the tutorial, with its pictures,
// and the page about the program.
TEST(EndToEnd, TheLinksOpenPagesThatExist) {
  if (*PRICELIST_TUTORIAL_URL || *PRICELIST_SITE_URL) GTEST_SKIP() << "this build gives the links addresses";
  driver::ShellHook browser(L"htmlfile");  // before the program starts, which inherits where it logs
  ProgramRun run;
  ASSERT_NE(run.window(), nullptr);
  struct Case {
    int id;  // the link's child-window id (app/controls.h)
    const wchar_t* holds;
  };
  std::size_t clicks = 0;
  for (Case c : {Case{100, L"报价单图表制作器 使用教程"}, Case{110, L"新版本从哪里来"}, Case{111, L"新版本从哪里来"}}) {
    SCOPED_TRACE(c.id);
    HWND link = run.controlWithId(c.id);
    ASSERT_NE(link, nullptr);
    // Enter on the focused link, as a keyboard user opens it (a click from another process does
    // not reach SysLink under Wine).
    PostMessageW(link, WM_SETFOCUS, 0, 0);
    PostMessageW(link, WM_KEYDOWN, VK_RETURN, 0);
    ++clicks;
    ASSERT_TRUE(driver::waitFor([&] { return browser.opened().size() == clicks; }));
    std::wstring page = browser.opened().back();
    std::string bytes = driver::readBytes(page).value_or("");
    std::wstring text(MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), static_cast<int>(text.size()));
    EXPECT_NE(text.find(c.holds), std::wstring::npos) << "what the browser was handed holds the page";
    if (c.id == 100) {
      std::wstring folder = page.substr(0, page.find_last_of(L'\\') + 1);
      for (const wchar_t* picture : {L"window-96dpi.png", L"page-writer.png", L"page-browser.png"})
        EXPECT_TRUE(driver::exists(folder + picture)) << "a picture of the tutorial beside it";
    }
  }
  EXPECT_FALSE(run.showsMessageBox());
}

}  // namespace
