// The steps of driving the real pricelist.exe from outside, as a user does, shared by the tests
// (program_run.h adds their expectations) and the Wine benchmark (which times between them).
// Each gives nullptr or false when what it waits for does not come.
#pragma once

#include <windows.h>

#include <string>

#include "tests/win/driver.h"

namespace driver {

inline const std::wstring mainTitle = L"Drovik报价单图表制作器-Drovik工作室 Tolvern部 友情制作";
inline const std::wstring completion = L"在打开的文件夹找到 报价单.html，然后用word打开即可编辑！";
inline const std::wstring buildButtonCaption = L"选择图片文件夹";
inline const std::wstring folderDialogTitle = L"选择文件夹";
inline const std::wstring messageBoxTitle = L"提示";
inline constexpr wchar_t dialogClass[] = L"#32770";

inline HWND waitForMainWindow(DWORD process) { return waitForTopWindow(process, nullptr, mainTitle); }

// A click on "选择图片文件夹", up to the folder dialog it opens.
inline HWND openFolderDialog(DWORD process, HWND mainWindow) {
  HWND button = descendantWithText(mainWindow, buildButtonCaption);
  if (!button) return nullptr;
  PostMessageW(button, BM_CLICK, 0, 0);
  return waitForTopWindow(process, dialogClass, folderDialogTitle);
}

// The folder typed into the dialog's path box, as the user types or pastes it; OK is up to the
// caller.
inline bool typeFolder(HWND folderDialog, const std::wstring& folder) {
  HWND pathBox = folderPathBox(folderDialog);
  if (!pathBox) return false;
  SendMessageW(pathBox, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(folder.c_str()));
  return true;
}

// Returns true once the program of `mainWindow` has handled everything posted to it before, or is
// running a box of its own. A sent message jumps the queue of posted ones, so an answer to one
// proves nothing; a posted mark comes after everything posted before it (a thread has one queue,
// first in, first out), and an edit box's modified flag shows from outside when it has been
// handled. The flag is as it was afterwards.
inline bool settle(HWND mainWindow) {
  HWND mark = descendant(mainWindow, [](HWND w) { return classOf(w) == WC_EDITW; });
  if (!mark) return IsWindow(mainWindow) == FALSE;  // nothing more to handle when it is gone
  auto modified = [&] {
    DWORD_PTR flag = 0;
    SendMessageTimeoutW(mark, EM_GETMODIFY, 0, 0, SMTO_NORMAL, loadedMachineMs, &flag);
    return flag != 0;
  };
  bool was = modified();
  SendMessageW(mark, EM_SETMODIFY, FALSE, 0);
  PostMessageW(mark, EM_SETMODIFY, TRUE, 0);
  bool handled = waitFor(modified, loadedMachineMs, L"the program to handle what was posted to it");
  SendMessageW(mark, EM_SETMODIFY, was, 0);
  return handled;
}

// The program's message box or folder dialog now, without waiting; and the next one.
inline HWND shownMessageBox(DWORD process) { return topWindow(process, dialogClass, messageBoxTitle); }
inline HWND shownFolderDialog(DWORD process) { return topWindow(process, dialogClass, folderDialogTitle); }
inline HWND waitForMessageBox(DWORD process) { return waitForTopWindow(process, dialogClass, messageBoxTitle); }

}  // namespace driver
