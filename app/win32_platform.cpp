#include "app/win32_platform.h"

#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>
#include <shobjidl.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "app/careful_write.h"
#include "app/explorer_order.h"
#include "app/gbk.h"
#include "app/win/files.h"
#include "app/win/handles.h"
#include "pricelist/names.h"

namespace app {
namespace {

using pricelist::Text;
using pricelist::WriteFailure;
using win::asWide;
using win::attributesOf;
using win::ComPtr;
using win::ComScope;
using win::FileHandle;
using win::FindHandle;



std::u16string asU16(const wchar_t* s) { return std::u16string(reinterpret_cast<const char16_t*>(s), std::wcslen(s)); }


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
  win::CoTaskMem<PIDLIST_ABSOLUTE> item;
  if (FAILED(SHParseDisplayName(folder.c_str(), nullptr, item.out(), 0, nullptr))) return false;
  SHELLEXECUTEINFOW run{};
  run.cbSize = sizeof run;
  run.fMask = SEE_MASK_IDLIST | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  run.hwnd = owner;
  run.lpVerb = L"open";
  run.lpIDList = item.p;
  run.nShow = SW_SHOWNORMAL;
  return ShellExecuteExW(&run);
}

// The folder the user typed or pasted is where the choice most likely lies. The dialog opens at
// its parent with its name in the name box, so that OK alone chooses it: opened at a folder of many
// files, Wine's dialog looks through the whole folder again for each of them and stays dead for
// minutes. A root has no parent and opens as it is. The shell parses no \\?\ path, and a folder
// it cannot parse leaves the dialog where it opens by itself.
void startAt(IFileDialog& dialog, const std::wstring& start) {
  if (!isFolder(attributesOf(start))) return;
  std::wstring shown = shellForm(start);
  std::size_t cut = shown.find_last_of(L'\\');
  // A drive's root (C:\ with its backslash kept) or a share's (\\server\share) has no parent.
  bool root = cut == std::wstring::npos || cut + 1 == shown.size() ||
              (shown.starts_with(L"\\\\") && std::count(shown.begin(), shown.end(), L'\\') == 3);
  std::wstring parent = root ? shown : shown.substr(0, cut);
  if (parent.size() == 2 && parent[1] == L':') parent += L'\\';  // "C:" alone names the drive's current folder
  ComPtr<IShellItem> folder;
  if (FAILED(SHCreateItemFromParsingName(parent.c_str(), nullptr, IID_PPV_ARGS(folder.out())))) return;
  dialog.SetFolder(folder.p);
  if (!root) dialog.SetFileName(shown.substr(cut + 1).c_str());
}

// Attributes of a file whose content lies elsewhere, for want of which the SDK of Windows 7
// names only the first.
constexpr DWORD contentElsewhere = FILE_ATTRIBUTE_OFFLINE | 0x40000 /* RECALL_ON_OPEN */ |
                                   0x400000 /* RECALL_ON_DATA_ACCESS */;

// The piece into `room`; how many bytes came.
std::size_t readPiece(const std::wstring& path, std::uint64_t offset, std::vector<char>& room) {
  // Asked before the file is opened: the attributes cost little, an open of a file in the cloud
  // may already fetch it.
  DWORD attributes = attributesOf(path);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & contentElsewhere)) return 0;
  FileHandle file{CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
  if (!file) return 0;
  // A handle opened for synchronous reads reads at the offset its OVERLAPPED gives, and waits.
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  if (!ReadFile(file.h, room.data(), static_cast<DWORD>(room.size()), &got, &at)) got = 0;
  return got;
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
  // "*.*" matches every name, with a dot or without, as "*" does; Wine matches each name of the
  // folder against the pattern unless it is "*".
  std::wstring mask = wide.substr(cut);
  if (mask == L"*.*") mask = L"*";
  std::wstring wanted = folder + mask;
  listedPage_.reset();
  FindHandle search{FindFirstFileExW(wanted.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch,
                                     nullptr, FIND_FIRST_EX_LARGE_FETCH)};
  if (!search) return names;
  // What lies at the page and beside it, seen on the way: the build reads the page right after.
  const std::wstring_view page = asWide(pricelist::pageFileName);
  Beside beside;
  do {
    if (isListed(entry, attributeFilter)) names.push_back(asU16(entry.cFileName));
    beside.note(page, entry);
  } while (FindNextFileW(search.h, &entry));
  // What Wine's replace leaves of a killed build (an older version's), and what another instance
  // of one has here for a moment, is no picture.
  std::vector<std::wstring> leftovers;
  for (const Beside::Entry& file : beside.replaceFiles) {
    if (!isReplaceLeftover(folder, file.name)) continue;
    leftovers.push_back(folder + file.name);
    std::erase(names, asU16(file.name.c_str()));
  }
  if (mask == L"*") listedPage_ = ListedPage{folder + std::wstring(page), std::move(beside), std::move(leftovers)};

  // Explorer's order (2 before 10); names that compare equal there, as "A.jpg" and "a.jpg" on a
  // case-sensitive disk do, keep a fixed order all the same.
  sortAsExplorer(names);
  return names;
}

Text Win32Platform::toGbk(std::u16string_view name, bool& lossless) { return app::toGbk(asWide(name), &lossless); }

void Win32Platform::appendGbk(Text& gbk, std::u16string_view name, bool& lossless) {
  app::appendGbk(gbk, asWide(name), &lossless);
}

std::u16string Win32Platform::fromGbk(std::string_view bytes) {
  std::wstring wide = toWide(bytes);
  return std::u16string(reinterpret_cast<const char16_t*>(wide.data()), wide.size());
}

std::u16string Win32Platform::fromGb18030(std::string_view bytes) {
  std::wstring wide = app::fromGb18030(bytes);
  return std::u16string(reinterpret_cast<const char16_t*>(wide.data()), wide.size());
}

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
  if (!startFolder.empty()) startAt(*dialog.p, systemPath(startFolder));
  if (dialog->Show(modal.owner()) != S_OK) return std::nullopt;

  ComPtr<IShellItem> item;
  if (FAILED(dialog->GetResult(item.out()))) return std::nullopt;
  win::CoTaskMem<PWSTR> path;
  if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, path.out()))) return std::nullopt;
  return fromSystemPath(path.p);
}

bool Win32Platform::folderExists(const Text& path) { return isFolder(attributesOf(systemPath(path))); }

pricelist::FileContent Win32Platform::readFile(const Text& path) {
  std::wstring file = systemPath(path);
  bool alone = false;
  std::optional<ListedPage> listed = std::exchange(listedPage_, std::nullopt);
  bool seen = listed && listed->path == file;
  pricelist::FileContent content = readCarefully(file, &alone, seen ? &listed->beside : nullptr);
  if (seen) {
    leftovers_ = std::move(listed->leftovers);
    leftoversOf_ = file;
  }
  readAlone_ = alone ? std::move(file) : std::wstring();
  return content;
}

void Win32Platform::readPieces(const Text& folder, const std::vector<pricelist::PieceOfFile>& pieces,
                               const std::function<void(std::size_t, std::string_view)>& take) {
  std::wstring base = systemPath(folder);
  if (!base.empty() && !isSeparator(base.back())) base += L'\\';
  std::atomic<std::size_t> next = 0;
  std::mutex handing;
  auto work = [&] {
    std::vector<char> room;
    for (std::size_t i; (i = next++) < pieces.size();) {
      const pricelist::PieceOfFile& piece = pieces[i];
      std::size_t got = 0;
      try {
        room.resize(piece.size);
        std::wstring path = base + std::wstring(asWide(piece.name));
        got = readPiece(path, piece.offset, room);
      } catch (const std::bad_alloc&) {
        // That picture gets no height; a helper thread must not end the program.
      }
      std::lock_guard<std::mutex> one(handing);
      take(i, std::string_view(room.data(), got));
    }
  };
  // Each open waits on the disk or the network for most of its time: a few at once keep it busy.
  constexpr std::size_t threads = 4;
  std::vector<std::thread> helpers;
  for (std::size_t t = 1; t < threads && pieces.size() >= 2 * threads; ++t) {
    try {
      helpers.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // fewer helpers, the same pieces
    }
  }
  work();
  for (std::thread& helper : helpers) helper.join();
}

bool Win32Platform::isAsRead(const Text& path, const pricelist::FileContent& read) {
  return app::isAsRead(systemPath(path), read);
}

pricelist::Written Win32Platform::writeFile(const Text& path, const Text& bytes, const pricelist::FileContent& read) {
  std::wstring file = systemPath(path);
  bool alone = !readAlone_.empty() && file == readAlone_;
  readAlone_.clear();
  std::vector<std::wstring> leftovers = file == leftoversOf_ ? std::exchange(leftovers_, {}) : std::vector<std::wstring>();
  std::wstring displaced;
  pricelist::Written written{writeCarefully(file, bytes, read, pageCalls, &displaced, alone, leftovers), {}};
  // Beside the page, under its name with an ending of the program's own.
  if (!displaced.empty()) written.displaced = path + app::toGbk(displaced.substr(file.size()));
  return written;
}

pricelist::Created Win32Platform::createFile(const Text& path, const Text& bytes) {
  return createWhole(systemPath(path), bytes, copyCalls);
}

pricelist::Created Win32Platform::renameFile(const Text& from, const Text& to) {
  return moveWhole(systemPath(from), systemPath(to), copyCalls);
}

void Win32Platform::discardDisplaced(const Text& path) { pageCalls.deleteFile(systemPath(path).c_str()); }

// Fails, as it should, while the folder holds anything.
void Win32Platform::discardFolder(const Text& path) { RemoveDirectoryW(systemPath(path).c_str()); }

pricelist::FolderMade Win32Platform::makeFolder(const Text& path) {
  using pricelist::FolderMade;
  std::wstring folder = systemPath(path);
  if (CreateDirectoryW(folder.c_str(), nullptr)) return FolderMade::made;
  DWORD attributes = attributesOf(folder);
  if (attributes == INVALID_FILE_ATTRIBUTES) return FolderMade::failed;
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return FolderMade::notAFolder;
  return isLinked(folder, true) ? FolderMade::linked : FolderMade::existed;
}

pricelist::LocalTime Win32Platform::localTime() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

void Win32Platform::pause(unsigned milliseconds) { Sleep(milliseconds); }

void Win32Platform::message(const Text& text) {
  Modal modal(owner_);
  messageBox(modal, text, MB_OK);
}

bool Win32Platform::ask(const Text& text) {
  Modal modal(owner_);
  return messageBox(modal, text, MB_YESNO) == IDYES;
}

bool Win32Platform::askOkCancel(const Text& text) {
  Modal modal(owner_);
  return messageBox(modal, text, MB_OKCANCEL | MB_DEFBUTTON1) == IDOK;
}

pricelist::Answer Win32Platform::askYesNoCancel(const Text& text) {
  Modal modal(owner_);
  switch (messageBox(modal, text, MB_YESNOCANCEL | MB_DEFBUTTON1)) {
    case IDYES: return pricelist::Answer::yes;
    case IDNO: return pricelist::Answer::no;
    default: return pricelist::Answer::cancel;
  }
}

bool Win32Platform::openFolder(const Text& path) {
  std::wstring folder = systemPath(path);
  // Handed anything else, the shell would run a program or open a document of that name.
  if (!isFolder(attributesOf(folder))) return false;
  std::wstring shown = shellForm(folder);
  ComScope com;
  if (shown.size() >= MAX_PATH) {
    // Wine's shell parses no such path and hands it past the folder handler; Windows may.
    if (openAsItem(ownerWindow(), shown)) return true;
    if (std::wstring brief = shortForm(folder); !brief.empty() && brief.size() < MAX_PATH) shown = brief;
  }
  // Above 32 on success, as the shell has always said it.
  return reinterpret_cast<INT_PTR>(ShellExecuteW(ownerWindow(), L"open", shown.c_str(), nullptr, nullptr, SW_SHOWNORMAL)) > 32;
}

bool Win32Platform::setClipboard(const Text& text) {
  std::wstring wide = toWide(text);
  std::size_t size = (wide.size() + 1) * sizeof(wchar_t);
  win::GlobalMemory memory{GlobalAlloc(GMEM_MOVEABLE, size)};
  if (!memory) return false;
  void* data = GlobalLock(memory.h);
  if (!data) return false;
  std::memcpy(data, wide.c_str(), size);
  GlobalUnlock(memory.h);

  bool open = false;
  for (int attempt = 0; attempt < 25 && !(open = OpenClipboard(ownerWindow())); ++attempt) Sleep(20);
  if (!open) return false;
  bool set = EmptyClipboard() && SetClipboardData(CF_UNICODETEXT, memory.h);
  if (set) memory.release();  // the clipboard owns it now
  CloseClipboard();
  return set;
}

}  // namespace app
