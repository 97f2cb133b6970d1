#include "app/win32_platform.h"

#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>
#include <shobjidl.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <utility>

#include "app/explorer_order.h"
#include "app/gbk.h"

namespace app {
namespace {

using pricelist::Text;
using pricelist::WriteFailure;

constexpr DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

std::wstring_view asWide(std::u16string_view s) { return {reinterpret_cast<const wchar_t*>(s.data()), s.size()}; }

std::u16string asU16(const wchar_t* s) { return std::u16string(reinterpret_cast<const char16_t*>(s), std::wcslen(s)); }

DWORD attributesOf(const std::wstring& path) { return GetFileAttributesW(path.c_str()); }

bool isFolder(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The four attributes a listing can ask for; a file with none of them is a plain file
// (FILE_ATTRIBUTE_NORMAL, or only attributes like compressed or temporary) and counts as wanted.
constexpr DWORD filterableAttributes =
    FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN;

bool isListed(const WIN32_FIND_DATAW& entry, unsigned filter) {
  if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return false;  // also "." and ".."
  DWORD own = entry.dwFileAttributes & filterableAttributes;
  return own == 0 || (own & filter) != 0;
}

struct FindHandle {
  HANDLE h;
  ~FindHandle() {
    if (h != INVALID_HANDLE_VALUE) FindClose(h);
  }
};

struct FileHandle {
  HANDLE h;
  ~FileHandle() {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  explicit operator bool() const { return h != INVALID_HANDLE_VALUE; }
};

// COM for the calls that need it, when the thread has none yet; the window's thread may well
// have initialised it already, in which case this does nothing.
struct ComScope {
  HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  ~ComScope() {
    if (SUCCEEDED(hr)) CoUninitialize();
  }
};

template <class T>
struct ComPtr {
  T* p = nullptr;
  ~ComPtr() {
    if (p) p->Release();
  }
  T** out() { return &p; }
  T* operator->() const { return p; }
};

// Windows reads a doubled backslash as one, but the temporary file's name is built from the
// target's folder, and a \\?\ path is taken as it stands, so the path is made plain first.
std::wstring fullPath(const std::wstring& path) {
  DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (n == 0) return path;
  std::wstring full(n, L'\0');
  n = GetFullPathNameW(path.c_str(), n, full.data(), nullptr);
  full.resize(n);
  return full;
}

bool isSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Without it the file calls stop at MAX_PATH characters on a Windows that has not been set to
// allow long paths. A path in a device form already is left as it is.
std::wstring extendedForm(const std::wstring& full) {
  if (full.starts_with(L"\\\\?\\") || full.starts_with(L"\\\\.\\")) return full;
  if (full.size() > 2 && isSeparator(full[0]) && isSeparator(full[1])) return L"\\\\?\\UNC\\" + full.substr(2);
  if (full.size() > 2 && full[1] == L':' && isSeparator(full[2])) return L"\\\\?\\" + full;
  return full;
}

// The form the user and the shell know: without \\?\, and without the final backslash, which a
// handler reading its command line the C runtime's way would take for an escaped closing quote.
// A drive's root keeps its backslash: "C:" alone names the drive's current folder.
std::wstring shellForm(const std::wstring& path) {
  std::wstring plain = path.starts_with(L"\\\\?\\UNC\\") ? L"\\\\" + path.substr(8)
                       : path.starts_with(L"\\\\?\\")     ? path.substr(4)
                                                            : path;
  while (plain.size() > 3 && plain.back() == L'\\') plain.pop_back();
  return plain;
}

// The folder's 8.3 name, for a shell that takes no longer path; the empty text when the volume
// keeps none (Windows can switch them off).
std::wstring shortForm(const std::wstring& folder) {
  DWORD n = GetShortPathNameW(folder.c_str(), nullptr, 0);
  if (n == 0) return {};
  std::wstring brief(n, L'\0');
  n = GetShortPathNameW(folder.c_str(), brief.data(), n);
  brief.resize(n);
  return shellForm(brief);
}

// The folder opened the way Explorer opens it, by its item list, which has no length limit.
bool openAsItem(HWND owner, const std::wstring& folder) {
  PIDLIST_ABSOLUTE item = nullptr;
  if (FAILED(SHParseDisplayName(folder.c_str(), nullptr, &item, 0, nullptr))) return false;
  SHELLEXECUTEINFOW run{};
  run.cbSize = sizeof run;
  run.fMask = SEE_MASK_IDLIST | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  run.hwnd = owner;
  run.lpVerb = L"open";
  run.lpIDList = item;
  run.nShow = SW_SHOWNORMAL;
  bool opened = ShellExecuteExW(&run);
  CoTaskMemFree(item);
  return opened;
}

// A name beside the target that no other writer uses, made by creating the file.
FileHandle createTemporary(const std::wstring& target, std::wstring& name, DWORD& error) {
  for (unsigned attempt = 0;; ++attempt) {
    name = target + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(attempt) + L".tmp";
    HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) return {h};
    error = GetLastError();
    if ((error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) || attempt == 100) return {INVALID_HANDLE_VALUE};
  }
}

bool writeAll(HANDLE h, const Text& bytes, DWORD& error) {
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(left, 1u << 30));
    DWORD written = 0;
    if (!WriteFile(h, data, chunk, &written, nullptr) || written == 0) {
      error = GetLastError();
      return false;
    }
    data += written;
    left -= written;
  }
  if (!FlushFileBuffers(h)) {
    error = GetLastError();
    return false;
  }
  return true;
}

// Whether someone holds the file open in a way that keeps it from being replaced (Word does).
// ReplaceFileW reports that case under several codes, ERROR_ACCESS_DENIED among them, which it
// also uses for a folder the user may not write to: asking for delete access tells them apart.
bool isHeld(const std::wstring& path) {
  FileHandle probe{CreateFileW(path.c_str(), DELETE, shareAll, nullptr, OPEN_EXISTING, 0, nullptr)};
  return !probe && GetLastError() == ERROR_SHARING_VIOLATION;
}

WriteFailure failureOf(DWORD error, const std::wstring& target) {
  switch (error) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT:
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT_2:
      return WriteFailure::inUse;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
      return isHeld(target) ? WriteFailure::inUse : WriteFailure::accessDenied;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_FILE_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return WriteFailure::folderMissing;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return WriteFailure::diskFull;
    default:
      return WriteFailure::other;
  }
}

// Puts the finished temporary file in the target's place in one step, so that a reader sees the
// earlier page or the new one and never a part of either.
bool putInPlace(const std::wstring& temporary, const std::wstring& target, DWORD& error) {
  if (attributesOf(target) == INVALID_FILE_ATTRIBUTES) {
    if (MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
    error = GetLastError();
    return false;
  }
  // Asked first, because ReplaceFileW under Wine leaves a file of its own ("rf*.tmp") beside a
  // held target when it gives up on it.
  if (isHeld(target)) {
    error = ERROR_SHARING_VIOLATION;
    return false;
  }
  if (ReplaceFileW(target.c_str(), temporary.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
    return true;
  error = GetLastError();
  // Without a backup name this code means the earlier page is already gone and the new one
  // still under its temporary name: finishing the move is all that is left to do.
  if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT && attributesOf(target) == INVALID_FILE_ATTRIBUTES &&
      MoveFileExW(temporary.c_str(), target.c_str(), 0))
    return true;
  return false;
}

// A page the user hid stays hidden. ReplaceFileW carries the attributes over on Windows but not
// under Wine, and a page that was not there before has none to keep.
void keepAttributes(const std::wstring& target, DWORD earlier) {
  constexpr DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  DWORD now = attributesOf(target);
  if (earlier == INVALID_FILE_ATTRIBUTES || now == INVALID_FILE_ATTRIBUTES || (now & kept) == (earlier & kept))
    return;
  constexpr DWORD settable = kept | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_OFFLINE |
                             FILE_ATTRIBUTE_TEMPORARY;
  SetFileAttributesW(target.c_str(), (now & settable & ~kept) | (earlier & kept));
}

}  // namespace

Text Win32Platform::fromSystemPath(const std::wstring& path) {
  bool lossless = true;
  Text gbk = app::toGbk(path, &lossless);
  if (!lossless) {
    // Kept without a final separator, so that a path matches it up to its next one.
    std::wstring folder = path;
    while (folder.size() > 1 && isSeparator(folder.back())) folder.pop_back();
    spelled_[app::toGbk(folder, &lossless)] = folder;
  }
  return gbk;
}

std::wstring Win32Platform::systemPath(const Text& path) const { return extendedForm(fullPath(spelledOut(path))); }

// The longest remembered text the path begins with, up to a separator, gives way to the path it
// stands for. Both are whole GBK characters, so the rest begins on a character too.
std::wstring Win32Platform::spelledOut(const Text& path) const {
  const std::pair<const Text, std::wstring>* best = nullptr;
  for (const auto& spelling : spelled_) {
    const Text& lossy = spelling.first;
    if (!path.starts_with(lossy)) continue;
    bool whole = path.size() == lossy.size() || path[lossy.size()] == '\\' || path[lossy.size()] == '/';
    if (whole && (!best || lossy.size() > best->first.size())) best = &spelling;
  }
  if (!best) return toWide(path);
  return best->second + toWide(std::string_view(path).substr(best->first.size()));
}

void Win32Platform::focus(pricelist::Field f) {
  if (owner_) owner_->focusField(f);
}

std::vector<std::u16string> Win32Platform::listFiles(const Text& pattern, unsigned attributeFilter) {
  std::vector<std::u16string> names;
  WIN32_FIND_DATAW entry;
  // Only the folder is made whole: GetFullPathNameW would treat the pattern's "*.*" as a name.
  std::wstring wide = spelledOut(pattern);
  std::size_t cut = wide.size();
  while (cut > 0 && !isSeparator(wide[cut - 1])) --cut;
  std::wstring folder = extendedForm(fullPath(wide.substr(0, cut)));
  if (cut > 0 && !folder.empty() && !isSeparator(folder.back())) folder += L'\\';
  std::wstring wanted = folder + wide.substr(cut);
  FindHandle search{FindFirstFileExW(wanted.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch,
                                     nullptr, FIND_FIRST_EX_LARGE_FETCH)};
  if (search.h == INVALID_HANDLE_VALUE) return names;
  do {
    if (isListed(entry, attributeFilter)) names.push_back(asU16(entry.cFileName));
  } while (FindNextFileW(search.h, &entry));

  // Explorer's order (2 before 10); names that compare equal there, as "A.jpg" and "a.jpg" on a
  // case-sensitive disk do, keep a fixed order all the same.
  sortAsExplorer(names);
  return names;
}

Text Win32Platform::toGbk(std::u16string_view name, bool& lossless) { return app::toGbk(asWide(name), &lossless); }

std::optional<Text> Win32Platform::pickFolder(const Text& title, const Text& startFolder) {
  Modal modal(owner_);
  ComScope com;
  ComPtr<IFileOpenDialog> dialog;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(dialog.out()))))
    return std::nullopt;
  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM);
  dialog->SetTitle(toWide(title).c_str());
  // The folder the user typed or pasted is where the choice most likely lies. The shell parses
  // no \\?\ path, and a folder it cannot parse leaves the dialog where it opens by itself.
  if (std::wstring start = systemPath(startFolder); !startFolder.empty() && isFolder(attributesOf(start))) {
    ComPtr<IShellItem> folder;
    if (SUCCEEDED(SHCreateItemFromParsingName(shellForm(start).c_str(), nullptr, IID_PPV_ARGS(folder.out()))))
      dialog->SetFolder(folder.p);
  }
  if (dialog->Show(modal.owner()) != S_OK) return std::nullopt;

  ComPtr<IShellItem> item;
  if (FAILED(dialog->GetResult(item.out()))) return std::nullopt;
  PWSTR path = nullptr;
  if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &path))) return std::nullopt;
  Text gbk = fromSystemPath(path);
  CoTaskMemFree(path);
  return gbk;
}

bool Win32Platform::folderExists(const Text& path) { return isFolder(attributesOf(systemPath(path))); }

std::optional<Text> Win32Platform::readFile(const Text& path) {
  FileHandle file{CreateFileW(systemPath(path).c_str(), GENERIC_READ, shareAll, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr)};
  if (!file) {
    DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return std::nullopt;
    return Text();  // there, but not readable: see the header
  }
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file.h, &size)) return Text();
  Text bytes(static_cast<std::size_t>(size.QuadPart), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    DWORD got = 0;
    if (!ReadFile(file.h, bytes.data() + done, chunk, &got, nullptr)) return Text();
    if (got == 0) break;  // it shrank meanwhile
    done += got;
  }
  bytes.resize(done);
  return bytes;
}

WriteFailure Win32Platform::writeFile(const Text& path, const Text& bytes) {
  std::wstring target = systemPath(path);
  DWORD existing = attributesOf(target);
  if (existing != INVALID_FILE_ATTRIBUTES) {
    // A read-only page was made so on purpose; replacing it would quietly drop that protection.
    if (existing & FILE_ATTRIBUTE_READONLY) return WriteFailure::accessDenied;
    if (existing & FILE_ATTRIBUTE_DIRECTORY) return WriteFailure::folderInTheWay;
  }

  std::wstring temporary;
  DWORD error = 0;
  FileHandle file = createTemporary(target, temporary, error);
  if (!file) return failureOf(error, target);
  bool written = writeAll(file.h, bytes, error);
  CloseHandle(std::exchange(file.h, INVALID_HANDLE_VALUE));
  if (written && putInPlace(temporary, target, error)) {
    keepAttributes(target, existing);
    return WriteFailure::none;
  }
  DeleteFileW(temporary.c_str());
  return failureOf(error, target);
}

void Win32Platform::message(const Text& text) {
  Modal modal(owner_);
  messageBox(modal, text, MB_OK);
}

bool Win32Platform::ask(const Text& text) {
  Modal modal(owner_);
  return messageBox(modal, text, MB_YESNO) == IDYES;
}

void Win32Platform::openFolder(const Text& path) {
  std::wstring folder = systemPath(path);
  // Handed anything else, the shell would run a program or open a document of that name.
  if (!isFolder(attributesOf(folder))) return;
  std::wstring shown = shellForm(folder);
  ComScope com;
  if (shown.size() >= MAX_PATH) {
    // Wine's shell parses no such path and hands it past the folder handler; Windows may.
    if (openAsItem(ownerWindow(), shown)) return;
    if (std::wstring brief = shortForm(folder); !brief.empty() && brief.size() < MAX_PATH) shown = brief;
  }
  ShellExecuteW(ownerWindow(), L"open", shown.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void Win32Platform::setClipboard(const Text& text) {
  std::wstring wide = toWide(text);
  std::size_t size = (wide.size() + 1) * sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!memory) return;
  void* data = GlobalLock(memory);
  std::memcpy(data, wide.c_str(), size);
  GlobalUnlock(memory);

  // Clipboard viewers and managers open the clipboard for a moment after every change.
  bool open = false;
  for (int attempt = 0; attempt < 20 && !(open = OpenClipboard(ownerWindow())); ++attempt) Sleep(10);
  if (!open) {
    GlobalFree(memory);
    return;
  }
  EmptyClipboard();
  if (!SetClipboardData(CF_UNICODETEXT, memory)) GlobalFree(memory);  // the clipboard owns it otherwise
  CloseClipboard();
}

}  // namespace app
