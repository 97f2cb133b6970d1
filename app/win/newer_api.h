// The few functions the program takes from Windows versions after 7, looked up at run time, each
// beside what it does on a Windows that lacks it. The program is compiled at the Windows 7 level
// (_WIN32_WINNT 0x0601), so nothing newer can reach its import table, which Windows 7's loader
// would refuse before the program's first line ran; every newer call goes through here.
#pragma once

#include <windows.h>

namespace app::win {

struct NewerFunctions {
  // Windows 10 1607 and later.
  UINT(WINAPI* getDpiForWindow)(HWND) = nullptr;
  UINT(WINAPI* getDpiForSystem)() = nullptr;
  BOOL(WINAPI* adjustWindowRectExForDpi)(RECT*, DWORD, BOOL, DWORD, UINT) = nullptr;
  int(WINAPI* getSystemMetricsForDpi)(int, UINT) = nullptr;

  // What this Windows has, looked up once.
  static const NewerFunctions& ofThisWindows();
};

// DPI and frame metrics, through the newer functions where they are given and otherwise the
// Windows 7 way: the process is then DPI aware for the system DPI only, so every window has the
// system DPI (from the screen's device context) and the plain metric calls answer for it.
class Dpi {
 public:
  explicit Dpi(const NewerFunctions& functions = NewerFunctions::ofThisWindows()) : f_(functions) {}

  UINT system() const;
  UINT ofWindow(HWND window) const;
  // The frame (title bar and borders) a window of this style has around its client area.
  RECT frame(DWORD style, DWORD exStyle, UINT dpi) const;
  int systemMetric(int metric, UINT dpi) const;

 private:
  const NewerFunctions& f_;
};

}  // namespace app::win
