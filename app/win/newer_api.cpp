#include "app/win/newer_api.h"

#include "app/win/handles.h"

namespace app::win {
namespace {

template <class F>
void lookUp(HMODULE module, const char* name, F& function) {
  // GetProcAddress gives a FARPROC whatever the function's type.
  function = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

int scaled(int value, UINT to, UINT from) {
  return MulDiv(value, static_cast<int>(to), static_cast<int>(from));
}

}  // namespace

const NewerFunctions& NewerFunctions::ofThisWindows() {
  static const NewerFunctions functions = [] {
    NewerFunctions f;
    // user32 is loaded in every GUI process: the program imports it.
    if (HMODULE user32 = GetModuleHandleW(L"user32.dll")) {
      lookUp(user32, "GetDpiForWindow", f.getDpiForWindow);
      lookUp(user32, "GetDpiForSystem", f.getDpiForSystem);
      lookUp(user32, "AdjustWindowRectExForDpi", f.adjustWindowRectExForDpi);
      lookUp(user32, "GetSystemMetricsForDpi", f.getSystemMetricsForDpi);
    }
    return f;
  }();
  return functions;
}

UINT Dpi::system() const {
  if (f_.getDpiForSystem) return f_.getDpiForSystem();
  int dpi = 0;
  if (WindowDc screen = windowDc(nullptr)) dpi = GetDeviceCaps(screen.h, LOGPIXELSX);
  return dpi > 0 ? static_cast<UINT>(dpi) : USER_DEFAULT_SCREEN_DPI;
}

UINT Dpi::ofWindow(HWND window) const {
  if (f_.getDpiForWindow) {
    if (UINT dpi = f_.getDpiForWindow(window)) return dpi;
  }
  return system();
}

RECT Dpi::frame(DWORD style, DWORD exStyle, UINT dpi) const {
  RECT r{};
  if (f_.adjustWindowRectExForDpi && f_.adjustWindowRectExForDpi(&r, style, FALSE, exStyle, dpi)) return r;
  // Windows 7 gives the frame at the system DPI only. At another DPI the borders keep their width
  // (a fixed frame is three pixels at every DPI) and the title bar grows with its font, so only
  // the caption's height is scaled.
  r = {};
  AdjustWindowRectEx(&r, style, FALSE, exStyle);
  UINT at = system();
  if (dpi != at && (style & WS_CAPTION) == WS_CAPTION) {
    int caption = GetSystemMetrics((exStyle & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
    r.top += caption - scaled(caption, dpi, at);
  }
  return r;
}

int Dpi::systemMetric(int metric, UINT dpi) const {
  if (f_.getSystemMetricsForDpi) return f_.getSystemMetricsForDpi(metric, dpi);
  UINT at = system();
  int value = GetSystemMetrics(metric);
  return dpi == at ? value : scaled(value, dpi, at);
}

}  // namespace app::win
