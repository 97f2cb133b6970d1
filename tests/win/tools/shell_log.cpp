// Stands in for the shell's folder window in tests: appends the text it was handed for "%1" and
// a line feed, as UTF-16LE, to the file that PRICELIST_SHELL_LOG names.
#include <windows.h>

#include <string>

#include "tests/win/driver.h"

// The command line after the program's name, without the quotes around it. The usual argument
// rules would read a folder's final backslash and the closing quote as one escaped quote.
std::wstring handedOver() {
  std::wstring line = GetCommandLineW();
  std::size_t at = line[0] == L'"' ? line.find(L'"', 1) + 1 : line.find(L' ');
  at = line.find_first_not_of(L' ', at == std::wstring::npos ? line.size() : at);
  std::wstring rest = at == std::wstring::npos ? std::wstring() : line.substr(at);
  if (rest.size() >= 2 && rest.front() == L'"' && rest.back() == L'"') rest = rest.substr(1, rest.size() - 2);
  return rest;
}

int wmain() {
  wchar_t log[MAX_PATH * 4];
  if (!GetEnvironmentVariableW(L"PRICELIST_SHELL_LOG", log, MAX_PATH * 4)) return 2;
  std::wstring line = handedOver() + L"\n";
  // Several shell calls may end here at once; appends of one write each do not mix.
  // Another one holds the log only for its one write, but on a loaded machine that may be long.
  HANDLE file = INVALID_HANDLE_VALUE;
  driver::waitFor([&] {
    file = CreateFileW(log, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
    return file != INVALID_HANDLE_VALUE;
  });
  if (file == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  WriteFile(file, line.data(), static_cast<DWORD>(line.size() * sizeof(wchar_t)), &written, nullptr);
  CloseHandle(file);
  return 0;
}
