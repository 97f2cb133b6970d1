// Puts a file of its own under a name, many times over, the way the careful write puts the new page
// where the earlier one was moved aside: by MoveFileExW without MOVEFILE_REPLACE_EXISTING ("move")
// or by CreateHardLinkW ("link"). Another program (tests/win/race_move.py) puts its own file under
// the same name meanwhile, whenever the name is free; a call that was told not to replace and
// still takes the name from that file loses it.
//   move_unless_there FOLDER move|link COUNT
// Prints "placed N refused N seen N": the calls that took the name, those refused it, and the
// other program's files found under the name (each then removed, to free the name again).
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) return 2;
  const std::wstring folder = argv[1], own = folder + L"\\own", name = folder + L"\\name";
  const bool link = std::wcscmp(argv[2], L"link") == 0;
  const int count = _wtoi(argv[3]);
  int placed = 0, refused = 0, seen = 0;
  for (int i = 0; i < count; ++i) {
    HANDLE there = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               0, nullptr);
    if (there != INVALID_HANDLE_VALUE) {
      char first = 0;
      DWORD got = 0;
      ReadFile(there, &first, 1, &got, nullptr);
      CloseHandle(there);
      if (first == 'o') ++seen;  // "other"
      DeleteFileW(name.c_str());
    }
    HANDLE file = CreateFileW(own.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    DWORD wrote = 0;
    WriteFile(file, "mine", 4, &wrote, nullptr);
    CloseHandle(file);
    bool took = link ? CreateHardLinkW(name.c_str(), own.c_str(), nullptr) : MoveFileExW(own.c_str(), name.c_str(), 0);
    ++(took ? placed : refused);
    if (link) DeleteFileW(own.c_str());
  }
  std::printf("placed %d refused %d seen %d\n", placed, refused, seen);
  return 0;
}
