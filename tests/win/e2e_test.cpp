// The real program, driven from outside as a user drives it: click the build button, answer the
// folder dialog and the message box, then look at the page in the folder and at what the shell
// was asked to open.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "pricelist/worksheet.h"
#include "tests/win/driver.h"

namespace {

using driver::TempFolder;

const std::wstring mainTitle = L"Drovik报价单图表制作器-Drovik工作室 Tolvern部 友情制作";

std::string initial(pricelist::Field f) { return pricelist::fieldSpec(f).initialText; }

// The page for pictures whose image sources are `sources`, from the templates the program starts
// with. Each row's placeholder, which begins with the stem that ends the row head template, gives
// way to the picture's name.
std::string expectedPage(const std::vector<std::string>& sources) {
  using namespace pricelist::role;
  const std::string stem = "方形图片标注";
  std::string head = initial(rowHeadTemplate);
  EXPECT_TRUE(head.ends_with(stem));
  head.resize(head.size() - stem.size());
  std::string page = initial(headerTemplate);
  for (const std::string& source : sources)
    page += head + source + initial(widthAttributeText) + initial(imageWidth) + initial(rowTailTemplate);
  return page + initial(footerTemplate);
}

// One run of the program, up to its open folder dialog after a click on "选择图片文件夹".
class ProgramRun {
 public:
  ProgramRun() : program_(driver::exeFolder() + L"pricelist.exe", {}) {}
  ~ProgramRun() {
    if (main_) PostMessageW(main_, WM_CLOSE, 0, 0);
  }

  void openFolderDialog() {
    ASSERT_TRUE(program_.started()) << "pricelist.exe next to the test";
    main_ = driver::waitForTopWindow(program_.id(), nullptr, mainTitle);
    ASSERT_NE(main_, nullptr) << "main window";
    HWND build = driver::descendantWithText(main_, L"选择图片文件夹");
    ASSERT_NE(build, nullptr) << "build button";
    PostMessageW(build, BM_CLICK, 0, 0);
    dialog_ = driver::waitForTopWindow(program_.id(), L"#32770", L"选择文件夹");
    ASSERT_NE(dialog_, nullptr) << "folder dialog";
  }

  void choose(const std::wstring& folder) {
    HWND pathBox = driver::descendantWithId(dialog_, 1152);
    ASSERT_NE(pathBox, nullptr);
    SendMessageW(pathBox, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(folder.c_str()));
    driver::pressButton(dialog_, IDOK);
  }
  void cancel() { driver::pressButton(dialog_, IDCANCEL); }

  // The program's next message box, once the one before it (if any) is gone.
  HWND messageBox(HWND before = nullptr) {
    if (before) driver::waitFor([&] { return !IsWindow(before); });
    return driver::waitForTopWindow(program_.id(), L"#32770", L"提示");
  }
  bool showsMessageBox() { return driver::topWindow(program_.id(), L"#32770", L"提示") != nullptr; }

  // Returns once the program has handled everything posted to it before: its window answers
  // only from a message loop, which the click's handler has left or is running a box of its own.
  void settle() {
    DWORD_PTR result;
    SendMessageTimeoutW(main_, WM_NULL, 0, 0, SMTO_NORMAL, 20000, &result);
  }

  HWND dialog() const { return dialog_; }

  DWORD close() {
    PostMessageW(std::exchange(main_, nullptr), WM_CLOSE, 0, 0);
    return program_.wait();
  }

 private:
  driver::Process program_;
  HWND main_ = nullptr;
  HWND dialog_ = nullptr;
};

const std::wstring completion = L"在打开的文件夹找到 报价单.html，然后用word打开即可编辑！";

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
  EXPECT_EQ(driver::textOf(GetDlgItem(box, 0xFFFF)), completion);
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
      EXPECT_EQ(driver::textOf(GetDlgItem(box, 0xFFFF)) == completion, c.replaced);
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
