// Runs one build of the real program for a script outside Wine (the sweeps of `make faults`), as
// the seller runs it, and says what the program showed:
//   run_build PROGRAM FOLDER ANSWER [cued]
// starts PROGRAM with FOLDER on its command line (the build of a folder dropped on its icon),
// answers every question with ANSWER (yes, no or cancel; a question with OK and Cancel gets OK
// unless ANSWER is cancel) and presses OK in every message, until the program has nothing more to
// show; then closes it. `cued`: waits for a line on its input before each answer, so that the
// script does what it does while the question is open, or knows when the answer goes.
// Prints one line for each step: "started <process id>", "asked <text>", "answered", "said <text>"
// and at the end "ended <exit code>"; texts in UTF-8, a line break as "\n". The shell's opening
// of the folder is hooked, as in the tests: no folder window opens.
#include <windows.h>

#include <cstdio>
#include <set>
#include <string>

#include "tests/win/program_steps.h"

namespace {

void say(const std::string& what, const std::wstring& text = {}) {
  std::wstring flat;
  for (wchar_t c : text) {
    if (c == L'\r') continue;
    if (c == L'\n')
      flat += L"\\n";
    else
      flat += c;
  }
  std::string line = what + (text.empty() ? "" : " " + driver::utf8(flat)) + "\n";
  fwrite(line.data(), 1, line.size(), stdout);  // msvcrt's wide output drops what is not ASCII
  fflush(stdout);
}

// Whether the program shows another box once it has done what it does after the last one: it
// may be busy a while first (reading, writing, a pause for another program's save to end).
bool anotherBox(DWORD process, HWND main) {
  for (int quiet = 0; quiet < 2; ++quiet) {
    if (driver::shownMessageBox(process)) return true;
    if (!IsWindow(main)) return false;
    driver::settle(main);
    if (driver::shownMessageBox(process)) return true;
    Sleep(200);
  }
  return driver::shownMessageBox(process) != nullptr;
}

void waitForCue() {
  char c;
  DWORD got = 0;
  while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &c, 1, &got, nullptr) && got > 0 && c != '\n') {
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 4 && argc != 5) return 2;
  const std::wstring answer = argv[3];
  const bool cued = argc == 5 && std::wstring(argv[4]) == L"cued";
  driver::ShellHook shell;
  driver::Process program(argv[1], {argv[2]});
  if (!program.started()) return 1;
  say("started " + std::to_string(program.id()));
  HWND main = driver::waitForMainWindow(program.id());
  for (HWND box; main && (box = driver::waitForMessageBox(program.id())) != nullptr;) {
    std::set<int> buttons = driver::visibleButtons(box);
    const std::wstring text = driver::messageText(box);
    if (buttons.count(IDOK) && buttons.size() == 1) {
      say("said", text);
      driver::pressButton(box, IDOK);
    } else {
      say("asked", text);
      if (cued) waitForCue();
      int pressed = answer == L"cancel" ? IDCANCEL : buttons.count(IDYES) ? (answer == L"no" ? IDNO : IDYES) : IDOK;
      driver::pressButton(box, pressed);
      say("answered");
    }
    driver::waitFor([&] { return !IsWindow(box); });
    if (!anotherBox(program.id(), main)) break;
  }
  if (main && IsWindow(main)) PostMessageW(main, WM_CLOSE, 0, 0);
  DWORD code = program.wait();
  say("ended " + std::to_string(code));
  return 0;
}
