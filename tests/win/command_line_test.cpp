// The program started with a path, as Explorer starts it for a folder dropped on its icon or sent
// to it with "发送到": built as a folder dropped on the window is; several paths, or one that is
// not there, are refused with a message and nothing is written.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/drop.h"
#include "app/gbk.h"
#include "app/told.h"
#include "tests/win/program_run.h"

namespace {

using driver::completion;
using driver::ProgramRun;
using driver::TempFolder;

std::wstring currentFolder() {
  wchar_t here[MAX_PATH];
  DWORD n = GetCurrentDirectoryW(MAX_PATH, here);
  std::wstring folder(here, n);
  if (folder.back() != L'\\') folder += L'\\';
  return folder;
}

// How a command line is read: one path made whole, several refused, none nothing at all.
TEST(StartItem, ReadsTheCommandLineAsExplorerWritesIt) {
  struct Case {
    const wchar_t* commandLine;
    std::optional<std::wstring> path;  // none: no item at all
    bool refused = false;
  };
  const Case cases[] = {
      {L"\"C:\\p\\pricelist.exe\"", std::nullopt},
      {L"pricelist.exe \"\"", std::nullopt},
      {L"\"C:\\p\\pricelist.exe\" \"C:\\商品 图片\\夏季\"", L"C:\\商品 图片\\夏季"},
      {L"pricelist.exe C:\\pictures", L"C:\\pictures"},
      // Typed with a backslash at the end, which the quote rules then swallow with the quote.
      {L"pricelist.exe \"C:\\pictures\\\"", L"C:\\pictures"},
      {L"pricelist.exe C:\\pictures\\", L"C:\\pictures"},
      // A drive's root, as Explorer quotes it, keeps its backslash.
      {L"pricelist.exe \"D:\\\"", L"D:\\"},
      {L"pricelist.exe C:\\a\\..\\b", L"C:\\b"},
      {L"pricelist.exe 子文件夹", currentFolder() + L"子文件夹"},
      {L"pricelist.exe \"C:\\a\" \"C:\\b\"", L"", true},
      {L"pricelist.exe C:\\a C:\\a.png", L"", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(&c - cases));
    std::optional<app::StartItem> item = app::startItem(c.commandLine);
    ASSERT_EQ(item.has_value(), c.path.has_value());
    if (!item) continue;
    EXPECT_EQ(item->refusal != nullptr, c.refused);
    EXPECT_EQ(item->path, *c.path);
  }
}

// The real program, started with a folder, a picture, two folders and a path that is not there.
TEST(StartedWith, AFolderIsBuiltAsIfDroppedOnTheWindow) {
  driver::ShellHook shell;
  TempFolder base(L"图标");
  const std::wstring folder = base / L"夏季 新款";
  CreateDirectoryW(folder.c_str(), nullptr);
  driver::writeBytes(folder + L"\\1.png", "picture");
  ProgramRun run(driver::programPath(), {folder});
  HWND box = run.messageBox();
  ASSERT_NE(box, nullptr) << "completion message";
  EXPECT_EQ(ProgramRun::textOf(box), completion);
  EXPECT_TRUE(IsWindowVisible(run.window()));
  EXPECT_EQ(driver::textOf(run.named("编辑框_目录名称")), folder + L"\\");
  run.ok(box);
  EXPECT_TRUE(driver::waitFor([&] { return !shell.opened().empty(); })) << "the shell opens the folder";
  EXPECT_EQ(shell.opened(), std::vector<std::wstring>{folder});
  EXPECT_EQ(driver::readBytes(folder + L"\\报价单.html"), driver::expectedPage({"1.png"}));
  EXPECT_NE(run.close(), STILL_ACTIVE);
}

TEST(StartedWith, APictureAsksFirstWhetherToBuildItsFolder) {
  for (int answer : {IDNO, IDYES}) {
    SCOPED_TRACE(answer == IDYES ? "Yes" : "No");
    driver::ShellHook shell;
    TempFolder pictures(L"图标");
    driver::writeBytes(pictures / L"1.png", "picture");
    ProgramRun run(driver::programPath(), {pictures / L"1.png"});
    HWND box = run.messageBox();
    ASSERT_NE(box, nullptr) << "question";
    EXPECT_NE(ProgramRun::textOf(box).find(pictures.path()), std::wstring::npos);
    EXPECT_EQ(driver::visibleButtons(box), (std::set<int>{IDYES, IDNO}));
    driver::pressButton(box, answer);
    EXPECT_TRUE(driver::waitFor([&] { return !IsWindow(box); }));
    if (answer == IDYES) {
      HWND done = run.messageBox();
      ASSERT_NE(done, nullptr) << "completion message";
      EXPECT_EQ(ProgramRun::textOf(done), completion);
      run.ok(done);
      EXPECT_TRUE(driver::waitFor([&] { return !shell.opened().empty(); }));
    }
    run.settle();
    EXPECT_FALSE(run.showsMessageBox());
    EXPECT_EQ(driver::exists(pictures / L"报价单.html"), answer == IDYES);
    EXPECT_EQ(driver::entries(pictures.path()).size(), answer == IDYES ? 2u : 1u);
    EXPECT_NE(run.close(), STILL_ACTIVE);
  }
}

TEST(StartedWith, SeveralPathsOrOneThatIsNotThereWriteNothing) {
  TempFolder base(L"图标");
  for (const wchar_t* sub : {L"一", L"二"}) {
    CreateDirectoryW((base / sub).c_str(), nullptr);
    driver::writeBytes(base / sub + L"\\1.png", "picture");
  }
  struct Case {
    const char* what;
    std::vector<std::wstring> arguments;
    std::wstring says;  // the start of the message
  };
  const Case cases[] = {
      {"two folders", {base / L"一", base / L"二"}, app::toWide(app::told::severalStartItems())},
      {"a folder and a picture", {base / L"一", base / L"二\\1.png"}, app::toWide(app::told::severalStartItems())},
      {"a path that is not there", {base / L"没有这个"}, L"找不到这个文件夹：\r\n" + base / L"没有这个"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    driver::ShellHook shell;
    ProgramRun run(driver::programPath(), c.arguments);
    HWND box = run.messageBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(ProgramRun::textOf(box).substr(0, c.says.size()), c.says);
    EXPECT_EQ(driver::visibleButtons(box), std::set<int>{IDOK});
    run.ok(box);
    run.settle();
    EXPECT_FALSE(run.showsMessageBox());
    EXPECT_TRUE(IsWindowEnabled(run.window())) << "the window is there to use";
    EXPECT_EQ(driver::textOf(run.named("编辑框_目录名称")), L"");
    EXPECT_EQ(driver::entries(base.path()), (std::vector<std::wstring>{L"一", L"二"}));
    for (const wchar_t* sub : {L"一", L"二"}) EXPECT_EQ(driver::entries(base / sub), std::vector<std::wstring>{L"1.png"});
    EXPECT_TRUE(shell.opened().empty());
    EXPECT_NE(run.close(), STILL_ACTIVE);
  }
}

}  // namespace
