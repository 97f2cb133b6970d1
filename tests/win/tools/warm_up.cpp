// Brings a fresh Wine session to where the tests expect to begin: the desktop answers, and the
// program given has been started once, up to its main window, and closed again, which brings its
// DLLs and fonts into the caches. Without it the first test of a suite pays for all of this, which
// on a loaded machine is tens of seconds. Says how long each step took; exits 1 if one did not
// come within the limit of the tests' waits.
#include <windows.h>

#include <cstdio>
#include <string>

#include "tests/win/driver.h"
#include "tests/win/program_steps.h"

namespace {

int fail(const wchar_t* what, DWORD since) {
  std::string line = driver::utf8(std::wstring(L"warm_up: ") + what + L" did not come within " +
                                  std::to_wstring((GetTickCount() - since) / 1000) + L" s; the screen:\n  " +
                                  driver::screenReport() + L"\n");
  fwrite(line.data(), 1, line.size(), stderr);
  return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  DWORD start = GetTickCount();
  DWORD_PTR answer = 0;
  if (!SendMessageTimeoutW(GetDesktopWindow(), WM_NULL, 0, 0, SMTO_NORMAL, driver::loadedMachineMs, &answer))
    return fail(L"an answer of the desktop", start);
  DWORD desktop = GetTickCount() - start;
  DWORD window = 0, closed = 0;
  if (argc > 1) {
    DWORD started = GetTickCount();
    driver::Process program(argv[1], {});
    if (!program.started()) return fail(L"the program's start", started);
    HWND main = driver::waitForMainWindow(program.id());
    if (!main) return fail(L"the program's main window", started);
    window = GetTickCount() - started;
    PostMessageW(main, WM_CLOSE, 0, 0);
    if (program.wait() == STILL_ACTIVE) return fail(L"the program's end", started);
    closed = GetTickCount() - started;
  }
  std::printf("warm_up: the desktop answered after %lu ms; the program's window came after %lu ms, its end after %lu ms\n",
              static_cast<unsigned long>(desktop), static_cast<unsigned long>(window),
              static_cast<unsigned long>(closed));
  return 0;
}
