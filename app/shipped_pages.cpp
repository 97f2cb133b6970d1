#include "app/shipped_pages.h"

#include <span>
#include <string_view>

#include "app/resources.h"
#include "app/version.h"
#include "app/win/handles.h"

namespace app {
namespace {

struct ShippedFile {
  int resource;
  const wchar_t* name;  // as the page's own links name it
};

constexpr ShippedFile tutorialFiles[] = {
    {PRICELIST_TUTORIAL_HTML, L"tutorial.html"},
    {PRICELIST_TUTORIAL_WINDOW_PNG, L"window-96dpi.png"},
    {PRICELIST_TUTORIAL_BUILT_PNG, L"tutorial-built.png"},
    {PRICELIST_TUTORIAL_FOLDER_PNG, L"tutorial-folder.png"},
    {PRICELIST_TUTORIAL_WRITER_PNG, L"tutorial-writer.png"},
    {PRICELIST_TUTORIAL_BROWSER_PNG, L"tutorial-browser.png"},
    {PRICELIST_TUTORIAL_MAXIMISED_PNG, L"tutorial-maximised.png"},
    {PRICELIST_TUTORIAL_COPIED_PNG, L"tutorial-copied.png"},
    {PRICELIST_TUTORIAL_PICTURES_PNG, L"tutorial-pictures.png"},
    {PRICELIST_TUTORIAL_LIST_PICTURE_PNG, L"tutorial-list-picture.png"},
};
constexpr ShippedFile aboutFiles[] = {{PRICELIST_ABOUT_HTML, L"about.html"}};

// The first file is the page, the others what it shows.
std::span<const ShippedFile> filesOf(ShippedPage page) {
  return page == ShippedPage::tutorial ? std::span<const ShippedFile>(tutorialFiles)
                                       : std::span<const ShippedFile>(aboutFiles);
}

std::optional<std::string_view> resourceBytes(HMODULE module, int id) {
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  if (!found) return std::nullopt;
  HGLOBAL loaded = LoadResource(module, found);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes) return std::nullopt;
  return std::string_view(static_cast<const char*>(bytes), SizeofResource(module, found));
}

bool holds(const std::wstring& path, std::string_view bytes) {
  win::FileHandle file{CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, 0, nullptr)};
  if (!file) return false;
  LARGE_INTEGER size{};
  bool same = GetFileSizeEx(file.h, &size) && static_cast<unsigned long long>(size.QuadPart) == bytes.size();
  std::string content(same ? bytes.size() : 0, '\0');
  DWORD got = 0;
  if (same && !content.empty())
    same = ReadFile(file.h, content.data(), static_cast<DWORD>(content.size()), &got, nullptr) && got == content.size() &&
           content == bytes;
  return same;
}

// Whole or not at all: a browser that has the page open meanwhile reads the old one or the new.
bool writeWhole(const std::wstring& path, std::string_view bytes) {
  std::wstring temporary = path + L"." + std::to_wstring(GetCurrentProcessId()) + L".tmp";
  win::FileHandle file{CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)};
  if (!file) return false;
  DWORD written = 0;
  bool ok = WriteFile(file.h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
  file.close();  // before the move: a file held open cannot take the page's name
  ok = ok && MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
  if (!ok) DeleteFileW(temporary.c_str());
  return ok;
}

}  // namespace

std::optional<std::wstring> unpackShippedPage(ShippedPage page, HMODULE module) {
  wchar_t temp[MAX_PATH + 1];
  DWORD n = GetTempPathW(MAX_PATH + 1, temp);
  if (n == 0 || n > MAX_PATH) return std::nullopt;
  // One folder per version, so an older program's pages never stand in for this one's.
  std::wstring folder = std::wstring(temp, n) + L"报价单图表制作器-" PRICELIST_VERSION_TEXT;
  if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return std::nullopt;
  for (const ShippedFile& file : filesOf(page)) {
    std::optional<std::string_view> bytes = resourceBytes(module, file.resource);
    std::wstring path = folder + L"\\" + file.name;
    if (!bytes || (!holds(path, *bytes) && !writeWhole(path, *bytes))) return std::nullopt;
  }
  return folder + L"\\" + filesOf(page).front().name;
}

}  // namespace app
