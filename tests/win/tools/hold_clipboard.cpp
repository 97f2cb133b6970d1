// Holds the clipboard open, as a clipboard manager or a remote-desktop tool does for a moment,
// until its input closes.
//   hold_clipboard
// Prints "ready" once the clipboard is open, or "failed CODE".
#include <windows.h>

#include <cstdio>

int wmain() {
  if (!OpenClipboard(nullptr)) {
    std::printf("failed %lu\n", GetLastError());
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  char c;
  DWORD got = 0;
  while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &c, 1, &got, nullptr) && got > 0) {
  }
  CloseClipboard();
  return 0;
}
