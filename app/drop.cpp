#include "app/drop.h"

#include <utility>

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
  return {folderOfFile(dropped.front()), true};
}

}  // namespace app
