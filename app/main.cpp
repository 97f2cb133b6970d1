#include <windows.h>
#include <commctrl.h>
#include <ole2.h>

#include <exception>
#include <optional>
#include <string>

#include "app/drop.h"
#include "app/gbk.h"
#include "app/modal.h"
#include "app/told.h"
#include "app/win32_platform.h"
#include "app/window.h"
#include "pricelist/program.h"

namespace {

// Made at start-up: after a crash the heap may be what broke.
std::wstring crashText, crashTitle;

// Said instead of the system's crash dialog. The page is only ever replaced whole, so whatever
// the program was doing, the last one it saved is intact.
[[noreturn]] void endAfterCrash(UINT exitCode) {
  MessageBoxW(nullptr, crashText.c_str(), crashTitle.c_str(), MB_OK | MB_TASKMODAL);
  // Not ExitProcess: after a crash, the clean-up of the libraries may be what hangs or crashes.
  TerminateProcess(GetCurrentProcess(), exitCode);
  for (;;) {
  }
}

LONG WINAPI onCrash(EXCEPTION_POINTERS* crash) {
  UINT code = crash && crash->ExceptionRecord ? crash->ExceptionRecord->ExceptionCode : 0;
  endAfterCrash(code ? code : 3);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  // The window catches what its commands throw; these catch the rest (a fault, a C++ exception
  // outside a command).
  crashText = app::toWide(app::told::crashed());
  crashTitle = app::boxTitle;
  SetUnhandledExceptionFilter(onCrash);
  std::set_terminate([] { endAfterCrash(3); });
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES | ICC_LINK_CLASS};
  InitCommonControlsEx(&controls);
  // The folder dialog is a COM object and wants a single-threaded apartment.
  if (FAILED(OleInitialize(nullptr))) return 1;

  int result = 0;
  {
    app::Win32Platform platform;
    pricelist::Program program(platform);
    HWND window = app::createMainWindow(
        {.program = &program,
         .instance = instance,
         .spellPath = [&platform](const std::wstring& path) { return platform.fromSystemPath(path); },
         .systemPath = [&platform](const std::string& path) { return platform.systemPath(path); },
         .openFolder = [&platform](const std::string& path) { return platform.openFolder(path); }});
    if (!window) {
      result = 1;
    } else {
      platform.setOwner(app::dialogOwner(window));
      ShowWindow(window, show);
      UpdateWindow(window);
      // A folder dropped on the program's icon, or sent to it with "发送到", is built as if it had
      // been dropped on the window, by the same code, once the window is running.
      if (std::optional<app::StartItem> start = app::startItem(GetCommandLineW())) {
        if (start->refusal) {
          app::Modal modal(app::dialogOwner(window));
          app::messageBox(modal, start->refusal, MB_OK);
        } else if (HDROP drop = app::dropOf(start->path)) {
          if (!PostMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0)) GlobalFree(drop);
        }
      }
      MSG msg;
      while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        // Tab and Shift+Tab move between the controls.
        if (IsDialogMessageW(window, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
      result = static_cast<int>(msg.wParam);
    }
  }
  OleUninitialize();
  return result;
}
