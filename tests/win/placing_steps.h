// The moves and removals of files by which a run of the pictures of the list puts its set in
// place, counted from the one that makes the set's note whole on (that one not counted), with
// something else done instead of the n-th: the process ended there (as a kill ends it), or the
// call failing with an error. Function pointers in the table of file calls, so the count is this
// process's own.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "app/win/calls.h"

namespace placing_steps {

inline long at = 0;
inline long count = -1;         // -1: the note is not whole yet
inline DWORD error = 0;         // 0: the process ends (exit code 3) instead of the call
inline std::wstring onto;       // every move onto a file of this name fails too

inline std::wstring_view nameOf(std::wstring_view path) { return path.substr(path.find_last_of(L'\\') + 1); }

inline bool isWholeNote(std::wstring_view path) {
  std::wstring_view name = nameOf(path);
  return name.starts_with(L"报价单图片.") && name.ends_with(L".tmp") && !name.ends_with(L".part.tmp");
}

// Whether the call is to fail; ends the process instead where it is to end.
inline bool instead() {
  if (count < 0 || ++count != at) return false;
  if (error == 0) TerminateProcess(GetCurrentProcess(), 3);
  SetLastError(error);
  return true;
}

inline BOOL WINAPI move(LPCWSTR from, LPCWSTR to, DWORD flags) {
  if (instead()) return FALSE;
  if (!onto.empty() && nameOf(to) == onto) {
    SetLastError(error ? error : ERROR_ACCESS_DENIED);
    return FALSE;
  }
  BOOL moved = MoveFileExW(from, to, flags);
  if (moved && count < 0 && isWholeNote(to)) count = 0;
  return moved;
}

inline BOOL WINAPI remove(LPCWSTR path) {
  if (instead()) return FALSE;
  return DeleteFileW(path);
}

// The calls, counting afresh; `n` 0: none fails.
inline app::win::FileCalls calls(long n, DWORD failing = 0, std::wstring failingOnto = {}) {
  at = n;
  count = -1;
  error = failing;
  onto = std::move(failingOnto);
  app::win::FileCalls c;
  c.moveFile = move;
  c.deleteFile = remove;
  return c;
}

}  // namespace placing_steps
