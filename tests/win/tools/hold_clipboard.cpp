// Holds the clipboard open, as a clipboard manager or a remote-desktop tool does for a moment,
// until its input closes.
//   hold_clipboard
// Prints "ready" once the clipboard is open, or "failed CODE".
#include <windows.h>

#include "tests/win/tools/hold.h"

int wmain() {
  if (!OpenClipboard(nullptr)) {
    return failedToTake();
  }
  readyUntilInputCloses();
  CloseClipboard();
  return 0;
}
