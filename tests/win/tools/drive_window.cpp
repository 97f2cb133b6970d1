// Drives the running program's window for a script, one step per run, as the tests drive it:
//   drive_window wait-box        until the program shows a message box; prints its text (UTF-8)
//   drive_window ok              presses OK in that box and waits until it has gone
//   drive_window maximise        maximises the main window
//   drive_window paste NAME TEXT pastes TEXT (\n for a line break) into the box of that control name (编辑框3 …)
//   drive_window click NAME      clicks the button of that control name (按钮1 …)
//   drive_window close           closes the main window
//   drive_window wait-window T   waits for a top-level window titled T (the folder the shell
//                                opened after the build)
//   drive_window close-window T  waits for it and closes it
// scripts/tutorial_pictures.sh takes the tutorial's pictures between the steps. Exit status 1:
// the program's window, or its box, did not come.
#include <windows.h>

#include <cstdio>
#include <string>

#include "tests/win/control_names.h"
#include "tests/win/program_steps.h"

namespace {

HWND mainWindow() {
  HWND found = nullptr;
  driver::waitFor([&] { return (found = FindWindowW(L"DrovikPriceListMaker", nullptr)) != nullptr; });
  return found;
}

DWORD processOf(HWND window) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  return process;
}

HWND named(HWND main, const std::wstring& wideName) {
  int n = WideCharToMultiByte(936, 0, wideName.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string gbk(static_cast<std::size_t>(n > 0 ? n - 1 : 0), '\0');
  WideCharToMultiByte(936, 0, wideName.c_str(), -1, gbk.data(), n, nullptr, nullptr);
  return driver::namedControl(main, gbk.c_str());
}

void printUtf8(const std::wstring& text) {
  std::string bytes = driver::utf8(text) + '\n';
  fwrite(bytes.data(), 1, bytes.size(), stdout);  // msvcrt's wide output drops what is not ASCII
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  const std::wstring step = argv[1];
  if ((step == L"wait-window" || step == L"close-window") && argc == 3) {
    HWND window = nullptr;
    const std::wstring title = argv[2];
    driver::waitFor([&] { return (window = FindWindowW(nullptr, title.c_str())) != nullptr; });
    if (!window) return 1;
    if (step == L"wait-window") return 0;
    PostMessageW(window, WM_CLOSE, 0, 0);
    return driver::waitFor([&] { return !IsWindow(window); }) ? 0 : 1;
  }
  HWND main = mainWindow();
  if (!main) return 1;
  DWORD process = processOf(main);
  if (step == L"wait-box" || step == L"ok") {
    HWND box = driver::waitForMessageBox(process);
    if (!box) return 1;
    if (step == L"wait-box") {
      printUtf8(driver::messageText(box));
      return 0;
    }
    driver::pressButton(box, IDOK);
    driver::waitFor([&] { return !IsWindow(box); });
  } else if (step == L"maximise") {
    PostMessageW(main, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    driver::waitFor([&] { return IsZoomed(main) != FALSE; });
  } else if (step == L"paste" && argc == 4) {
    HWND box = named(main, argv[2]);
    if (!box) return 1;
    std::wstring text;
    for (const wchar_t* c = argv[3]; *c; ++c) {
      if (c[0] == L'\\' && c[1] == L'n') {
        text += L"\r\n";
        ++c;
      } else {
        text += *c;
      }
    }
    // As the user pastes: a multi-line box reports it, unlike WM_SETTEXT.
    SendMessageW(box, EM_SETSEL, 0, -1);
    SendMessageW(box, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
  } else if (step == L"click" && argc == 3) {
    HWND button = named(main, argv[2]);
    if (!button) return 1;
    PostMessageW(button, BM_CLICK, 0, 0);
  } else if (step == L"close") {
    PostMessageW(main, WM_CLOSE, 0, 0);
    return 0;
  } else {
    return 2;
  }
  driver::settle(main);
  return 0;
}
