// A build of the real program's own code that is killed at a chosen moment, as a power cut or
// the task manager would end it: the build command over the real Win32 platform, keeping what
// was filled in, ended from inside the call of that moment.
//   killed_build FOLDER POINT
// POINT: question (while the question is open), copy (the kept copy has just got its name),
// temporary (the whole new page has just got its temporary name), offname (in the replace, the
// earlier page moved off its name to the name the replace gives it), rf (in the replace as Wine
// does it without that name, as older versions called it: the earlier page moved to
// "rf1A2B.tmp"), replaced (the replace has just been done).
// Exits with 3 at the point; 1 when the build ended without reaching it.
#include <windows.h>

#include <cwchar>
#include <string>

#include "app/win32_platform.h"
#include "pricelist/program.h"

namespace {

[[noreturn]] void die() { ExitProcess(3); }

bool endsWithTmp(LPCWSTR name) {
  std::size_t n = std::wcslen(name);
  return n > 4 && _wcsicmp(name + n - 4, L".tmp") == 0;
}

BOOL WINAPI dieOnceTheCopyIsNamed(LPCWSTR from, LPCWSTR to, DWORD flags) {
  BOOL moved = MoveFileExW(from, to, flags);
  if (moved && !endsWithTmp(to)) die();
  return moved;
}
BOOL WINAPI dieOnceThePageIsWhole(LPCWSTR from, LPCWSTR to, DWORD flags) {
  BOOL moved = MoveFileExW(from, to, flags);
  if (moved && endsWithTmp(to)) die();
  return moved;
}
// The replace moves the page to its backup name first, then the new one in.
BOOL WINAPI dieWithThePageOffItsName(LPCWSTR replaced, LPCWSTR, LPCWSTR backup, DWORD, LPVOID, LPVOID) {
  if (MoveFileExW(replaced, backup, 0)) die();
  return FALSE;
}
// Wine's ReplaceFileW given no backup name moves the page to a name of its own, "rf" and four
// hexadecimal digits, deletes that once the new one is in, and never reads it back.
BOOL WINAPI dieWithThePageInWinesFile(LPCWSTR replaced, LPCWSTR, LPCWSTR, DWORD, LPVOID, LPVOID) {
  std::wstring rf = replaced;
  rf = rf.substr(0, rf.find_last_of(L'\\') + 1) + L"rf1A2B.tmp";
  if (MoveFileExW(replaced, rf.c_str(), MOVEFILE_REPLACE_EXISTING)) die();
  return FALSE;
}
BOOL WINAPI dieOnceReplaced(LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup, DWORD flags, LPVOID, LPVOID) {
  if (ReplaceFileW(replaced, replacement, backup, flags, nullptr, nullptr)) die();
  return FALSE;
}

struct Seller : app::Win32Platform {
  std::wstring folder, point;
  std::optional<pricelist::Text> pickFolder(const pricelist::Text&, const pricelist::Text&) override {
    return fromSystemPath(folder);
  }
  void message(const pricelist::Text&) override {}
  bool ask(const pricelist::Text&) override { return true; }
  bool askOkCancel(const pricelist::Text&) override { return point != L"question"; }
  pricelist::Answer askYesNoCancel(const pricelist::Text&) override {
    if (point == L"question") die();
    return pricelist::Answer::yes;
  }
  bool openFolder(const pricelist::Text&) override { return true; }
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return 2;
  Seller seller;
  seller.folder = argv[1];
  seller.point = argv[2];
  if (seller.point == L"copy") seller.copyCalls.moveFile = dieOnceTheCopyIsNamed;
  if (seller.point == L"temporary") seller.pageCalls.moveFile = dieOnceThePageIsWhole;
  if (seller.point == L"offname") seller.pageCalls.replaceFile = dieWithThePageOffItsName;
  if (seller.point == L"rf") seller.pageCalls.replaceFile = dieWithThePageInWinesFile;
  if (seller.point == L"replaced") seller.pageCalls.replaceFile = dieOnceReplaced;
  pricelist::Program program(seller);
  program.build();
  return 1;
}
