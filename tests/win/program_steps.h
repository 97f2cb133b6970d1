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

// The program's message box or folder dialog now, without waiting; and the next one.
inline HWND shownMessageBox(DWORD process) { return topWindow(process, dialogClass, messageBoxTitle); }
inline HWND shownFolderDialog(DWORD process) { return topWindow(process, dialogClass, folderDialogTitle); }
inline HWND waitForMessageBox(DWORD process) { return waitForTopWindow(process, dialogClass, messageBoxTitle); }

}  // namespace driver
