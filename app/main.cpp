#include <windows.h>
#include <commctrl.h>
#include <ole2.h>

#include "app/win32_platform.h"
#include "app/window.h"
#include "pricelist/program.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES | ICC_LINK_CLASS};
  InitCommonControlsEx(&controls);
  // The folder dialog is a COM object and wants a single-threaded apartment.
  if (FAILED(OleInitialize(nullptr))) return 1;

  int result = 0;
  {
    app::Win32Platform platform;
    pricelist::Program program(platform);
    HWND window = app::createMainWindow({.program = &program, .instance = instance});
    if (!window) {
      result = 1;
    } else {
      // Behind a message box the user sees the state the command has reached so far.
      platform.setOwner(window, [window] { app::refreshMainWindow(window); });
      ShowWindow(window, show);
      UpdateWindow(window);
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
