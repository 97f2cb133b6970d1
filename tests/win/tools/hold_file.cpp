// Holds a file open the way another program (Word, an editor) does, until its input closes.
//   hold_file PATH SHARE     SHARE: any of r, w, d (read, write, delete sharing), or "none"
// Prints "ready" once the file is open, or "failed CODE".
#include <windows.h>

#include "tests/win/tools/hold.h"
#include "tests/win/tools/share_mode.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return 2;
  DWORD share = shareMode(argv[2]);
  HANDLE file = CreateFileW(argv[1], GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return failedToTake();
  }
  readyUntilInputCloses();
  CloseHandle(file);
  return 0;
}
