// A build killed between writing its copy of the page and putting it in place: the careful write
// of the real program, which this process ends at the moment it would replace the page.
//   killed_write PAGE
// Exits with 3 from inside the replace; 1 when it got no further.
#include <windows.h>

#include "app/careful_write.h"
#include "app/win/calls.h"

namespace {

BOOL WINAPI dieInstead(LPCWSTR, LPCWSTR, LPCWSTR, DWORD, LPVOID, LPVOID) { ExitProcess(3); }
BOOL WINAPI dieInsteadOfMoving(LPCWSTR, LPCWSTR, DWORD) { ExitProcess(3); }

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  app::win::calls.replaceFile = dieInstead;
  app::win::calls.moveFile = dieInsteadOfMoving;
  app::writeCarefully(argv[1], "the page of a build that was killed");
  return 1;
}
