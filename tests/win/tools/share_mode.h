// The sharing a helper program opens a file with, as its command line spells it: any of r, w, d
// (read, write, delete sharing), or "none".
#pragma once

#include <windows.h>

#include <cwchar>

inline DWORD shareMode(const wchar_t* spelled) {
  DWORD share = 0;
  if (std::wcschr(spelled, L'r')) share |= FILE_SHARE_READ;
  if (std::wcschr(spelled, L'w')) share |= FILE_SHARE_WRITE;
  if (std::wcschr(spelled, L'd')) share |= FILE_SHARE_DELETE;
  return share;
}
