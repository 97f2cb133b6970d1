// The real program as the tests drive it from outside, and what it shows and writes.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>  // DROPFILES

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/controls.h"
#include "tests/expected_page.h"
#include "tests/win/control_names.h"
#include "tests/win/driver.h"
#include "tests/win/program_steps.h"

namespace driver {

// The program beside the tests, or the one PRICELIST_PROGRAM names (the one unpacked from the
// download, say).
inline std::wstring programPath() {
  wchar_t named[MAX_PATH * 4];
  DWORD n = GetEnvironmentVariableW(L"PRICELIST_PROGRAM", named, static_cast<DWORD>(std::size(named)));
  if (n > 0 && n < std::size(named)) return std::wstring(named, n);
  return exeFolder() + L"pricelist.exe";
}

// The page for pictures whose image sources are `sources`, as the templates the program starts
// with make it at the width given (nothing: the initial one), spelled out apart from them.
inline std::string expectedPage(const std::vector<std::string>& sources, const char* width = nullptr) {
  return expected_page::fresh(sources, width ? width : "100");
}

// One run of pricelist.exe (or of another build of it) with its main window found; closed at the
// latest when this goes away.
class ProgramRun {
 public:
  // `arguments`: the command line after the program's name, each quoted as Explorer quotes it.
  explicit ProgramRun(const std::wstring& exe = programPath(), const std::vector<std::wstring>& arguments = {})
      : program_(exe, arguments) {
    main_ = waitForMainWindow(program_.id());
    EXPECT_NE(main_, nullptr) << "main window of pricelist.exe";
  }
  ~ProgramRun() {
    if (main_) PostMessageW(main_, WM_CLOSE, 0, 0);
  }

  // Returns once the program has handled everything posted to it before, or is running a box of
  // its own (driver::settle).
  void settle() {
    if (main_) {
      EXPECT_TRUE(driver::settle(main_));
    }
  }

  // The window in front, as after the user's click into it: the focus follows activation, which
  // a program another one started need not have.
  void activate() {
    SetForegroundWindow(main_);
    EXPECT_TRUE(waitFor([&] { return GetForegroundWindow() == main_; }, loadedMachineMs, L"the main window in front"));
    settle();
  }

  // The controls outside the top band come into view, as the user sees them.
  void maximise() {
    PostMessageW(main_, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    EXPECT_TRUE(waitFor([&] { return IsZoomed(main_) != FALSE; }, loadedMachineMs, L"the main window maximised"));
    settle();
  }

  HWND control(const std::wstring& text) {
    HWND found = descendantWithText(main_, text);
    EXPECT_NE(found, nullptr) << "no control reads this";
    return found;
  }
  // The control with that child-window id (app/controls.h: 100 plus its row).
  HWND controlWithId(int id) { return GetDlgItem(main_, id); }
  // The control of that name (GBK, as the control table spells it).
  HWND named(const char* gbkName) {
    HWND found = namedControl(main_, gbkName);
    EXPECT_NE(found, nullptr) << "no control of that name";
    return found;
  }
  void click(const std::wstring& caption) { PostMessageW(control(caption), BM_CLICK, 0, 0); }
  void click(HWND button) { PostMessageW(button, BM_CLICK, 0, 0); }
  // A click into a box, which takes the focus as under the mouse.
  void clickInto(HWND box) {
    PostMessageW(box, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    PostMessageW(box, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    settle();
  }
  // What the user pastes over all a box holds: unlike WM_SETTEXT, a multi-line box reports it.
  void paste(HWND box, const std::wstring& text) {
    SendMessageW(box, EM_SETSEL, 0, -1);
    SendMessageW(box, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
    settle();
  }
  void press(HWND control, UINT key) {
    PostMessageW(control, WM_KEYDOWN, key, 1);
    PostMessageW(control, WM_KEYUP, key, 0xC0000001);
    settle();
  }
  // The control with the keyboard focus in the program, nullptr when none has it.
  HWND focused() {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(main_, nullptr), &info)) return nullptr;
    return info.hwndFocus;
  }
  static std::size_t rowCount(HWND list) { return static_cast<std::size_t>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); }

  // A click on "选择图片文件夹", up to its open folder dialog.
  void openFolderDialog() {
    ASSERT_NE(main_, nullptr);
    dialog_ = driver::openFolderDialog(program_.id(), main_);
    ASSERT_NE(dialog_, nullptr) << "folder dialog";
  }
  void choose(const std::wstring& folder) {
    ASSERT_TRUE(typeFolder(dialog_, folder)) << "path box of the folder dialog";
    pressButton(dialog_, IDOK);
  }
  void cancel() { pressButton(dialog_, IDCANCEL); }
  HWND dialog() const { return dialog_; }

  // The program's next message box, once the one before it (if any) is gone.
  HWND messageBox(HWND before = nullptr) {
    if (before) waitFor([&] { return !IsWindow(before); }, loadedMachineMs, L"the box before to go");
    return waitForMessageBox(program_.id());
  }
  bool showsMessageBox() { return shownMessageBox(program_.id()) != nullptr; }
  bool showsFolderDialog() { return shownFolderDialog(program_.id()) != nullptr; }
  static std::wstring textOf(HWND box) { return messageText(box); }
  void ok(HWND box) {
    pressButton(box, IDOK);
    EXPECT_TRUE(waitFor([&] { return !IsWindow(box); }, loadedMachineMs, L"the box to go after OK"));
    settle();
  }

  // A click on the button of `caption`, whose command says `text` in a box with OK only, which is
  // then answered.
  void clickForMessage(const std::wstring& caption, const std::wstring& text) {
    click(caption);
    HWND box = messageBox();
    ASSERT_NE(box, nullptr) << "message box";
    EXPECT_EQ(textOf(box), text);
    EXPECT_EQ(visibleButtons(box), std::set<int>{IDOK});
    ok(box);
  }

  // The build, through the folder dialog and up to the closed completion message.
  void build(const std::wstring& folder) {
    ASSERT_NO_FATAL_FAILURE(openFolderDialog());
    ASSERT_NO_FATAL_FAILURE(choose(folder));
    HWND done = messageBox();
    ASSERT_NE(done, nullptr) << "completion message";
    ok(done);
  }

  // Drops paths on the window as the shell does: a DROPFILES block with the wide paths, each ended
  // by a zero, and one more zero, in the program's own memory, handed over in WM_DROPFILES. The
  // block stands a page into its allocation, so that what the program's DragFinish reads before
  // it, to free it as heap memory (which it is not), is there to read.
  void drop(const std::vector<std::wstring>& paths) {
    std::wstring list;
    for (const std::wstring& path : paths) list += path + L'\0';
    list += L'\0';
    std::string block(sizeof(DROPFILES), '\0');
    DROPFILES header{};
    header.pFiles = sizeof(DROPFILES);
    header.fWide = TRUE;
    std::memcpy(block.data(), &header, sizeof header);
    block.append(reinterpret_cast<const char*>(list.data()), list.size() * sizeof(wchar_t));
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, program_.id());
    ASSERT_NE(process, nullptr);
    constexpr std::size_t page = 4096;
    auto* memory = static_cast<char*>(VirtualAllocEx(process, nullptr, page + block.size(), MEM_COMMIT, PAGE_READWRITE));
    ASSERT_NE(memory, nullptr);
    WriteProcessMemory(process, memory + page, block.data(), block.size(), nullptr);
    CloseHandle(process);
    PostMessageW(main_, WM_DROPFILES, reinterpret_cast<WPARAM>(memory + page), 0);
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

// What most tests of the real program begin with: the shell watched (before the program starts,
// which inherits where it logs), a folder "商品图片" with the pictures named, and the program up.
// Taken apart where it is used: auto& [shell, pictures, run] = scene.
struct PicturesAndProgram {
  explicit PicturesAndProgram(std::initializer_list<const wchar_t*> names = {L"1.png"}) {
    for (const wchar_t* name : names) writeBytes(pictures / name, "picture");
  }
  ShellHook shell;
  TempFolder pictures{L"商品图片"};
  ProgramRun run;
};

}  // namespace driver
