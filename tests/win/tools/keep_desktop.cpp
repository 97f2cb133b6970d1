// Keeps the Wine session's desktop up between the tests. Wine closes a desktop a second after the
// last program on it ends and starts it again for the next one, which then waits for it; and the
// closing desktop, started by a test's program, holds that test's output open for that second.
// A window of its own (a message-only one, which no test sees) keeps it up; the session's end
// stops it with the wineserver.
//   keep_desktop
#include <windows.h>

int wmain() {
  HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  if (!window) return 1;
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  return 0;
}
