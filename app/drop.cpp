#include "app/drop.h"

#include <shlobj.h>  // DROPFILES

#include <cstring>
#include <utility>

#include "app/win/handles.h"
#include "app/told.h"

namespace app {
namespace {

bool isFolder(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The folder a file lies in. A drive's root keeps its backslash: "C:" alone names the drive's
// current folder.
std::wstring folderOfFile(const std::wstring& path) {
  std::size_t slash = path.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return path;
  std::wstring folder = path.substr(0, slash);
  if (folder.size() == 2 && folder[1] == L':') folder += L'\\';
  return folder;
}

bool isRoot(const std::wstring& path) { return path.size() == 3 && path[1] == L':'; }

// A path of the command line as the file system names it: whole, and without the separator at
// its end that Explorer leaves off too (a drive's root keeps its own).
std::wstring wholePath(std::wstring path) {
  // Explorer quotes a drive's root as "D:\", which the rules of the command line read as D: and a
  // quote. No name holds a quote, so it can only be that backslash.
  if (!path.empty() && path.back() == L'"') path.back() = L'\\';
  DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (n > 0) {
    std::wstring whole(n, L'\0');
    whole.resize(GetFullPathNameW(path.c_str(), n, whole.data(), nullptr));
    if (!whole.empty()) path = std::move(whole);
  }
  while (path.size() > 1 && (path.back() == L'\\' || path.back() == L'/') && !isRoot(path)) path.pop_back();
  return path;
}

// The index DragQueryFileW takes for the number of items instead of one of them.
constexpr UINT countOfItems = 0xFFFFFFFF;

}  // namespace

std::vector<std::wstring> droppedItems(HDROP drop) {
  std::vector<std::wstring> items;
  UINT count = DragQueryFileW(drop, countOfItems, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    std::wstring item(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
    item.resize(DragQueryFileW(drop, i, item.data(), static_cast<UINT>(item.size())));
    if (!item.empty()) items.push_back(std::move(item));
  }
  return items;
}

DropTarget folderToBuild(const std::vector<std::wstring>& dropped) {
  for (const std::wstring& item : dropped)
    if (isFolder(item)) return {item, false};
  const std::wstring& first = dropped.front();
  // Not there at all (gone since the drop, or a command line's path that never was): asking about
  // the folder it would lie in would build some other folder; the build says it cannot find it.
  if (GetFileAttributesW(first.c_str()) == INVALID_FILE_ATTRIBUTES) return {first, false};
  return {folderOfFile(first), true};
}

std::optional<StartItem> startItem(const wchar_t* commandLine) {
  int count = 0;
  win::LocalMemory<LPWSTR*> arguments{CommandLineToArgvW(commandLine, &count)};
  if (!arguments) return std::nullopt;
  std::vector<std::wstring> items;
  for (int i = 1; i < count; ++i)
    if (*arguments.h[i]) items.emplace_back(arguments.h[i]);
  arguments.close();
  if (items.empty()) return std::nullopt;
  if (items.size() > 1) return StartItem{.path = {}, .refusal = told::severalStartItems()};
  return StartItem{.path = wholePath(items.front())};
}

HDROP dropOf(const std::wstring& path) {
  // Zeroed: the list of paths ends in an empty one.
  win::GlobalMemory memory{GlobalAlloc(GHND, sizeof(DROPFILES) + (path.size() + 2) * sizeof(wchar_t))};
  auto* block = memory ? static_cast<char*>(GlobalLock(memory.h)) : nullptr;
  if (!block) return nullptr;
  DROPFILES header{};
  header.pFiles = sizeof(DROPFILES);
  header.fWide = TRUE;
  std::memcpy(block, &header, sizeof header);
  std::memcpy(block + sizeof header, path.data(), path.size() * sizeof(wchar_t));
  GlobalUnlock(memory.h);
  return static_cast<HDROP>(memory.release());  // the drop's receiver frees it
}

}  // namespace app
