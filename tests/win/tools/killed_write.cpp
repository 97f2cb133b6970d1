// A build killed between writing its copy of the page and putting it in place: the careful write
// of the real program, which this process ends at the moment it would replace the page.
//   killed_write PAGE
// Exits with 3 from inside the replace; 1 when it got no further.
#include <windows.h>

#include <cwchar>

#include "app/careful_write.h"
#include "app/win/calls.h"

namespace {

BOOL WINAPI dieInstead(LPCWSTR, LPCWSTR, LPCWSTR, DWORD, LPVOID, LPVOID) { ExitProcess(3); }
// The whole copy gets its name beside the page first; only the move onto the page is the replace.
BOOL WINAPI dieInsteadOfMoving(LPCWSTR from, LPCWSTR to, DWORD flags) {
  std::size_t n = wcslen(to);
  if (n > 4 && wcscmp(to + n - 4, L".tmp") == 0) return MoveFileExW(from, to, flags);
  ExitProcess(3);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  app::win::FileCalls calls;
  calls.replaceFile = dieInstead;
  calls.moveFile = dieInsteadOfMoving;
  app::writeCarefully(argv[1], "the page of a build that was killed", app::readCarefully(argv[1]), calls);
  return 1;
}
