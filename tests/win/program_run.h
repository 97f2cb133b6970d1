// The real program as the tests drive it from outside, and what it shows and writes.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pricelist/worksheet.h"
#include "tests/win/driver.h"

namespace driver {

inline const std::wstring mainTitle = L"Drovik报价单图表制作器-Drovik工作室 Tolvern部 友情制作";
inline const std::wstring completion = L"在打开的文件夹找到 报价单.html，然后用word打开即可编辑！";

inline std::wstring programPath() { return exeFolder() + L"pricelist.exe"; }

// The page for pictures whose image sources are `sources`, from the templates the program starts
// with. Each row's placeholder, which begins with the stem that ends the row head template, gives
// way to the picture's name.
inline std::string expectedPage(const std::vector<std::string>& sources) {
  using namespace pricelist::role;
  auto initial = [](pricelist::Field f) { return std::string(pricelist::fieldDefinition(f).initialText); };
  const std::string stem = "方形图片标注";
  std::string head = initial(rowHeadTemplate);
  EXPECT_TRUE(head.ends_with(stem));
  head.resize(head.size() - stem.size());
  std::string page = initial(headerTemplate);
  for (const std::string& source : sources)
    page += head + source + initial(widthAttributeText) + initial(imageWidth) + initial(rowTailTemplate);
  return page + initial(footerTemplate);
}

// One run of pricelist.exe (or of another build of it) with its main window found; closed at the
// latest when this goes away.
class ProgramRun {
 public:
  explicit ProgramRun(const std::wstring& exe = programPath()) : program_(exe, {}) {
    main_ = waitForTopWindow(program_.id(), nullptr, mainTitle);
    EXPECT_NE(main_, nullptr) << "main window of pricelist.exe";
  }
  ~ProgramRun() {
    if (main_) PostMessageW(main_, WM_CLOSE, 0, 0);
  }

  // Returns once the program has handled everything posted to it before: its window answers
  // only from a message loop, which the click's handler has left or is running a box of its own.
  void settle() {
    DWORD_PTR result;
    SendMessageTimeoutW(main_, WM_NULL, 0, 0, SMTO_NORMAL, 20000, &result);
  }

  // The controls outside the top band come into view, as the user sees them.
  void maximise() {
    PostMessageW(main_, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    EXPECT_TRUE(waitFor([&] { return IsZoomed(main_) != FALSE; }));
    settle();
  }

  HWND control(const std::wstring& text) {
    HWND found = descendantWithText(main_, text);
    EXPECT_NE(found, nullptr) << "no control reads this";
    return found;
  }
  // The control with the design's child-window id (app/controls.h: 100 plus its row).
  HWND controlWithId(int id) { return GetDlgItem(main_, id); }
  void click(const std::wstring& caption) { PostMessageW(control(caption), BM_CLICK, 0, 0); }

  // A click on "选择图片文件夹", up to its open folder dialog.
  void openFolderDialog() {
    ASSERT_NE(main_, nullptr);
    click(L"选择图片文件夹");
    dialog_ = waitForTopWindow(program_.id(), L"#32770", L"选择文件夹");
    ASSERT_NE(dialog_, nullptr) << "folder dialog";
  }
  void choose(const std::wstring& folder) {
    HWND pathBox = descendantWithId(dialog_, 1152);
    ASSERT_NE(pathBox, nullptr);
    SendMessageW(pathBox, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(folder.c_str()));
    pressButton(dialog_, IDOK);
  }
  void cancel() { pressButton(dialog_, IDCANCEL); }
  HWND dialog() const { return dialog_; }

  // The program's next message box, once the one before it (if any) is gone.
  HWND messageBox(HWND before = nullptr) {
    if (before) waitFor([&] { return !IsWindow(before); });
    return waitForTopWindow(program_.id(), L"#32770", L"提示");
  }
  bool showsMessageBox() { return topWindow(program_.id(), L"#32770", L"提示") != nullptr; }
  static std::wstring textOf(HWND box) { return driver::textOf(GetDlgItem(box, 0xFFFF)); }
  void ok(HWND box) {
    pressButton(box, IDOK);
    EXPECT_TRUE(waitFor([&] { return !IsWindow(box); }));
    settle();
  }

  // The build, through the folder dialog and up to the closed completion message.
  void build(const std::wstring& folder) {
    ASSERT_NO_FATAL_FAILURE(openFolderDialog());
    ASSERT_NO_FATAL_FAILURE(choose(folder));
    HWND done = messageBox();
    ASSERT_NE(done, nullptr) << "completion message";
    ok(done);
  }

  HWND window() const { return main_; }
  DWORD id() const { return program_.id(); }

  DWORD close() {
    PostMessageW(std::exchange(main_, nullptr), WM_CLOSE, 0, 0);
    return program_.wait();
  }

 private:
  Process program_;
  HWND main_ = nullptr;
  HWND dialog_ = nullptr;
};

}  // namespace driver
