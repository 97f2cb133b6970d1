// Writes the clipboard's CF_UNICODETEXT, without its terminating zero, to standard output as
// UTF-16LE bytes; exits with 1 when the clipboard holds no text.
#include <windows.h>

#include <cwchar>

#include "tests/win/driver.h"

int wmain() {
  // The program that has just copied may hold it open a while longer on a loaded machine.
  if (!driver::waitFor([] { return OpenClipboard(nullptr) != FALSE; })) return 3;
  int code = 1;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (auto* text = static_cast<const wchar_t*>(GlobalLock(data))) {
      DWORD written = 0;
      WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, static_cast<DWORD>(std::wcslen(text) * sizeof(wchar_t)),
                &written, nullptr);
      GlobalUnlock(data);
      code = 0;
    }
  }
  CloseClipboard();
  return code;
}
