#include "app/careful_write.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "app/win/calls.h"
#include "app/win/files.h"
#include "app/win/handles.h"
#include "pricelist/names.h"
#include "pricelist/page.h"

namespace app {
namespace {

using pricelist::Text;
using pricelist::WriteFailure;
using win::FileCalls;
using win::FileHandle;
using win::asU16;
using win::asWide;
using win::attributesOf;
using win::FindHandle;

constexpr DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A hold of a moment (a virus scanner, a preview, another instance checking or replacing the page)
// is waited out for up to 0.3 s; Word's lasts as long as the document is open.
constexpr int heldTries = 10;
constexpr DWORD heldPauseMs = 30;

// Tries until `done` answers true, up to heldTries times with a pause between: whether it did.
template <class Try>
bool waitOut(Try done) {
  for (int attempt = 1;; ++attempt) {
    if (done()) return true;
    if (attempt == heldTries) return false;
    Sleep(heldPauseMs);
  }
}

std::uint64_t timeOf(const FILETIME& t) { return (std::uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime; }

// When the process started, as the system counts time; 0 when it cannot say.
std::uint64_t startOf(HANDLE process) {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
  return timeOf(created);
}

// This process, as the names of its temporary files say it.
const pricelist::Writer& thisProcess() {
  static const pricelist::Writer self{GetCurrentProcessId(), startOf(GetCurrentProcess())};
  return self;
}

}  // namespace

std::wstring ownTemporary(const std::wstring& folder, const std::wstring& file, unsigned attempt, bool whole) {
  return folder + L"\\" + std::wstring(asWide(pricelist::temporaryName(asU16(file), thisProcess(), attempt, whole)));
}

namespace {

bool exists(const std::wstring& path) { return attributesOf(path) != INVALID_FILE_ATTRIBUTES; }

// The target's folder and name; the target is a whole path, so it has a backslash.
std::wstring folderOf(const std::wstring& target) { return target.substr(0, target.find_last_of(L'\\')); }
std::wstring nameOf(const std::wstring& target) { return target.substr(target.find_last_of(L'\\') + 1); }

std::vector<Beside::Entry> filesMatching(const std::wstring& folder, const std::wstring& pattern) {
  std::vector<Beside::Entry> files;
  WIN32_FIND_DATAW entry;
  FindHandle search{FindFirstFileExW((folder + L"\\" + pattern).c_str(), FindExInfoBasic, &entry,
                                     FindExSearchNameMatch, nullptr, 0)};
  if (!search) return files;
  do {
    if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) files.push_back({entry.cFileName, timeOf(entry.ftLastWriteTime)});
  } while (FindNextFileW(search.h, &entry));
  return files;
}

bool sameName(std::wstring_view a, std::wstring_view b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

// Wine's ReplaceFileW, given no backup name, moves the target aside to a "rf*.tmp" file that it
// makes first and deletes once the new file has the name; a process killed in between leaves
// it, empty or holding the whole earlier page. Windows makes none, and this program now always
// gives a backup name; older versions of it did not.
bool isReplaceTemporary(std::wstring_view name) {
  constexpr std::wstring_view ending = L".tmp";
  if (name.size() < 2 + 1 + ending.size() || !sameName(name.substr(0, 2), L"rf") ||
      !sameName(name.substr(name.size() - ending.size()), ending))
    return false;
  // As GetTempFileNameW makes them: up to four hexadecimal digits.
  std::wstring_view digits = name.substr(2, name.size() - 2 - ending.size());
  return digits.size() <= 4 && std::all_of(digits.begin(), digits.end(), [](wchar_t c) {
           return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F');
         });
}

}  // namespace

bool Beside::has(std::wstring_view name) const {
  return std::any_of(files.begin(), files.end(), [&](const Entry& file) { return sameName(file.name, name); });
}

void Beside::note(std::wstring_view target, const WIN32_FIND_DATAW& entry) {
  std::wstring_view found = entry.cFileName;
  if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    if (sameName(found, target)) this->target = entry.dwFileAttributes;
    return;
  }
  if (isReplaceTemporary(found)) {
    replaceFiles.push_back({std::wstring(found), timeOf(entry.ftLastWriteTime)});
    return;
  }
  if (found.size() < target.size() || !sameName(found.substr(0, target.size()), target)) return;
  if (found.size() == target.size())
    this->target = entry.dwFileAttributes;
  else
    files.push_back({std::wstring(found), timeOf(entry.ftLastWriteTime)});
}

namespace {

Beside lookBeside(const std::wstring& target) {
  Beside beside;
  beside.sawReplaceFiles = false;
  const std::wstring name = nameOf(target);
  WIN32_FIND_DATAW entry;
  FindHandle search{FindFirstFileExW((target + L"*").c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch,
                                     nullptr, 0)};
  if (!search) {
    // A folder that may not be listed can still hold the target.
    if (GetLastError() != ERROR_FILE_NOT_FOUND) {
      beside.listed = false;
      beside.target = attributesOf(target);
    }
    return beside;
  }
  do beside.note(name, entry);
  while (FindNextFileW(search.h, &entry));
  return beside;
}

// Whether the writer that named a copy is still at work. Windows gives a process's id again once
// it is gone, and Wine often gives the id of a killed program to the next one: a process of that
// id is the writer only when it started when the name says. A name that says no time, as older
// versions wrote them, counts the id alone, unless it is this process's, which names its copies
// with its time.
bool isRunning(const pricelist::Writer& writer) {
  if (writer.process == GetCurrentProcessId()) return writer == thisProcess();
  win::ProcessHandle handle{OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, writer.process)};
  // One of another user's answers, but is not gone; when it started is not ours to ask.
  if (!handle) return GetLastError() != ERROR_INVALID_PARAMETER;
  if (WaitForSingleObject(handle.h, 0) != WAIT_TIMEOUT) return false;
  if (writer.started == 0) return true;
  std::uint64_t started = startOf(handle.h);
  return started == 0 || started == writer.started;
}

}  // namespace

bool isOwnOrGone(const pricelist::Writer& writer) { return writer == thisProcess() || !isRunning(writer); }

namespace {

// Opened for reading while others read or write it too; a moment's hold without read sharing
// (another instance checking or replacing the page) is waited out.
FileHandle openToRead(const std::wstring& path) {
  FileHandle file;
  waitOut([&] {
    file = FileHandle{CreateFileW(path.c_str(), GENERIC_READ, shareAll, nullptr, OPEN_EXISTING, 0, nullptr)};
    return file || GetLastError() != ERROR_SHARING_VIOLATION;
  });
  return file;
}

// The rest of an open file from where it stands; nothing when it cannot be read.
std::optional<Text> readRest(HANDLE file, std::size_t expected) {
  Text bytes(expected, '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    DWORD got = 0;
    if (!ReadFile(file, bytes.data() + done, chunk, &got, nullptr)) return std::nullopt;
    if (got == 0) break;  // it shrank meanwhile
    done += got;
  }
  bytes.resize(done);
  return bytes;
}

// Whether the file at `path` begins as the program's pages begin.
bool holdsProgramsPage(const std::wstring& path) {
  FileHandle file = openToRead(path);
  if (!file) return false;
  std::string_view opening = pricelist::programsPageOpening();
  std::optional<Text> start = readRest(file.h, opening.size());
  return start && *start == opening;
}

// The files Wine's replace left beside the target that hold a page of this program: killed
// builds' earlier pages.
std::vector<Beside::Entry> replaceLeftovers(const std::wstring& target, const Beside& beside) {
  const std::wstring folder = folderOf(target);
  std::vector<Beside::Entry> found = beside.sawReplaceFiles ? beside.replaceFiles : filesMatching(folder, L"rf*.tmp");
  std::erase_if(found, [&](const Beside::Entry& file) {
    return !isReplaceTemporary(file.name) || !holdsProgramsPage(folder + L"\\" + file.name);
  });
  return found;
}

// The copies beside the target (as found before the write) whose writer was killed before it could
// remove them, called only once a page is in place: while none is, a whole one may be the only page
// there is. Those of a writer still running are its own business: it may be about to put one in
// place; one that a writer killed since leaves is cleared by the next write.
void clearLeftovers(const std::wstring& target, const Beside& beside, const FileCalls& calls) {
  const std::wstring folder = folderOf(target), name = nameOf(target);
  for (const Beside::Entry& found : beside.files) {
    std::optional<pricelist::Temporary> copy = pricelist::temporaryOf(asU16(found.name), asU16(name));
    if (copy && isOwnOrGone(copy->writer)) calls.deleteFile((folder + L"\\" + found.name).c_str());
  }
}

// The newest whole page beside the target that a writer no longer running left: a build killed in
// the replace, after the earlier page was off its name and before its own took it. Its whole new
// page, the earlier page it moved aside, or the earlier page Wine's replace moved aside for an
// older version.
std::optional<std::wstring> killedWritersPage(const std::wstring& target, const Beside& beside) {
  const std::wstring folder = folderOf(target), name = nameOf(target);
  const Beside::Entry* newest = nullptr;
  for (const Beside::Entry& file : beside.files) {
    std::optional<pricelist::Temporary> copy = pricelist::temporaryOf(asU16(file.name), asU16(name));
    if (!copy || !copy->whole || copy->writer == thisProcess() || isRunning(copy->writer)) continue;
    if (!newest || file.written > newest->written) newest = &file;
  }
  std::vector<Beside::Entry> replaced = replaceLeftovers(target, beside);
  for (const Beside::Entry& file : replaced)
    if (!newest || file.written > newest->written) newest = &file;
  if (!newest) return std::nullopt;
  return folder + L"\\" + newest->name;
}

// Names beside the target that no other writer uses, the one to write made by creating the file:
// `part` while it is written, `whole` once it is; `attempt` the number in both.
FileHandle createTemporary(const std::wstring& target, const Beside& beside, std::wstring& part, std::wstring& whole,
                           unsigned& attempt, DWORD& error, const FileCalls& calls) {
  const std::wstring folder = folderOf(target), file = nameOf(target);
  for (attempt = 0;; ++attempt) {
    part = ownTemporary(folder, file, attempt, false);
    whole = ownTemporary(folder, file, attempt, true);
    // One of this process's names beside the target already is a page this process could not put
    // in place before: it stays.
    FileHandle h;
    if (!beside.has(nameOf(whole))) {
      h = FileHandle{calls.createFile(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr)};
      if (h) return h;
      error = GetLastError();
    } else {
      error = ERROR_FILE_EXISTS;
    }
    if ((error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) || attempt == 100) return {};
  }
}

// The name the replace moves the target to: one of this process's that nothing beside the target
// has, after the attempt of the new page's own names. No other writer makes a name of this
// process, so it is chosen before the late check and needs no look of its own.
std::wstring asideName(const std::wstring& target, const Beside& beside, unsigned after) {
  const std::wstring folder = folderOf(target), file = nameOf(target);
  for (unsigned attempt = after + 1;; ++attempt) {
    std::wstring aside = ownTemporary(folder, file, attempt, true);
    if (!beside.has(nameOf(aside)) && !beside.has(nameOf(ownTemporary(folder, file, attempt, false)))) return aside;
  }
}

}  // namespace

bool writeAll(HANDLE h, const Text& bytes, DWORD& error, const FileCalls& with) {
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(left, 1u << 30));
    DWORD written = 0;
    if (!with.writeFile(h, data, chunk, &written, nullptr) || written == 0) {
      error = GetLastError();
      return false;
    }
    data += written;
    left -= written;
  }
  if (!with.flushFileBuffers(h)) {
    error = GetLastError();
    return false;
  }
  return true;
}

namespace {

// Whether another program holds the file open at this moment, whatever it shares: only then can
// it not be opened without sharing. Word shares reading; an editor may share deleting too, and
// the replace would then go through under it, its next save going to the deleted file.
bool isHeldNow(const std::wstring& path, const FileCalls& calls) {
  FileHandle probe{calls.createFile(path.c_str(), GENERIC_READ | DELETE, 0, nullptr, OPEN_EXISTING, 0, nullptr)};
  return !probe && GetLastError() == ERROR_SHARING_VIOLATION;
}

// Held for longer than a moment.
bool isHeld(const std::wstring& path, const FileCalls& calls) {
  return !waitOut([&] { return !isHeldNow(path, calls); });
}

// The path the system resolves a handle's file to, links followed; empty when it cannot say.
std::wstring finalPathOf(HANDLE h) {
  DWORD n = GetFinalPathNameByHandleW(h, nullptr, 0, FILE_NAME_NORMALIZED);
  if (n == 0) return {};
  std::wstring resolved(n, L'\0');
  n = GetFinalPathNameByHandleW(h, resolved.data(), n, FILE_NAME_NORMALIZED);
  resolved.resize(n);
  return resolved;
}

std::wstring finalPath(const std::wstring& path) {
  FileHandle h{CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, shareAll, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr)};
  if (!h) return {};
  return finalPathOf(h.h);
}

// Where the folder lies when no link leads elsewhere on the way: its parent as the system resolves
// it, then its own name. Empty when the system cannot say (Wine resolves no path longer than
// MAX_PATH characters).
std::wstring ownPlace(const std::wstring& folder) {
  std::wstring parent = finalPath(folderOf(folder));
  if (parent.empty()) return {};
  if (parent.back() != L'\\') parent += L'\\';
  return parent + nameOf(folder);
}

// Whether the folder lies where its path says, as far as the system can tell.
bool isInItsPlace(const std::wstring& folder, const std::wstring& place) {
  if (place.empty()) return true;
  std::wstring resolved = finalPath(folder);
  return resolved.empty() || sameName(resolved, place);
}

// Whether the open file lies in the folder resolved as `place`, as far as the system can tell.
bool liesIn(HANDLE file, const std::wstring& place) {
  if (place.empty()) return true;
  std::wstring resolved = finalPathOf(file);
  return resolved.empty() || sameName(folderOf(resolved), place);
}

// Deletes the file through its open handle: nothing can take its name between a look at it and
// its going.
bool deleteOpen(HANDLE file) {
  FILE_DISPOSITION_INFO gone{TRUE};
  return SetFileInformationByHandle(file, FileDispositionInfo, &gone, sizeof gone);
}

// Deletes the file at `path` only while it lies in the folder resolved as `place`: a folder swapped
// for a link meanwhile leads elsewhere, where nothing is ours to remove.
void deleteIfIn(const std::wstring& path, const std::wstring& place, const FileCalls& calls) {
  FileHandle file{calls.createFile(path.c_str(), DELETE | FILE_READ_ATTRIBUTES, shareAll, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_OPEN_REPARSE_POINT, nullptr)};
  if (file && liesIn(file.h, place)) deleteOpen(file.h);
}

}  // namespace

// Windows marks a symbolic link or a junction as a reparse point (other reparse points, OneDrive's
// placeholders among them, are files of the folder, unless any is refused); Wine marks neither,
// but resolves the path, so a path whose resolved path is not its folder's own followed by its
// name is a link.
bool isLinked(const std::wstring& path, bool anyReparsePoint) {
  DWORD attributes = attributesOf(path);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    if (anyReparsePoint) return true;
    WIN32_FIND_DATAW entry;
    FindHandle found{FindFirstFileExW(path.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0)};
    if (found &&
        (entry.dwReserved0 == IO_REPARSE_TAG_SYMLINK || entry.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT))
      return true;
  }
  std::wstring file = finalPath(path), folder = finalPath(folderOf(path));
  if (file.empty() || folder.empty()) return false;
  if (folder.back() != L'\\') folder += L'\\';
  return !sameName(file.substr(0, std::min(file.size(), folder.size())), folder) ||
         !sameName(file.substr(std::min(file.size(), folder.size())), nameOf(path));
}

namespace {

bool underWine() {
  static const bool wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
  return wine;
}

// Puts the finished temporary file in the target's place in one step; `there` says whether the
// target is there, as asked right before. A target that appears meanwhile is not replaced unasked:
// it is another writer's. The replace gives whatever has the target's name at that moment the
// name `aside` (ReplaceFileW's backup), and `movedAside` says whether it did: a page saved after
// the late check lands there and is compared, never replaced unseen. With a backup name the
// replace makes no file of its own, which Wine would name in the parent folder of a folder deeper
// than MAX_PATH characters.
bool putInPlace(const std::wstring& temporary, const std::wstring& target, const std::wstring& aside, bool there,
                DWORD& error, bool& movedAside, const FileCalls& calls) {
  movedAside = false;
  if (!there) {
    if (calls.moveFile(temporary.c_str(), target.c_str(), 0)) return true;
    error = GetLastError();
    return false;
  }
  bool replaced = false;
  waitOut([&] {
    if (calls.replaceFile(target.c_str(), temporary.c_str(), aside.c_str(), REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                          nullptr))
      return replaced = true;
    error = GetLastError();
    // Another program holding the page for a moment is waited out, as before the late check.
    return error != ERROR_SHARING_VIOLATION && error != ERROR_UNABLE_TO_REMOVE_REPLACED && !isHeldNow(target, calls);
  });
  movedAside = replaced || error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2;
  if (replaced) return true;
  // The earlier page is off its name and the new one still under its temporary name: finishing the
  // move is all that is left to do.
  if ((error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2 || error == ERROR_UNABLE_TO_MOVE_REPLACEMENT) && !exists(target) &&
      calls.moveFile(temporary.c_str(), target.c_str(), 0))
    return true;
  return false;
}

// Whether what the replace moved aside must stay: it is not what was read, or another program holds
// it open (an editor that had the page open writes its save into it), or it is empty, as a save
// that truncates the page first leaves it until it writes (and a program outside Windows' sharing
// rules holds it unseen). Otherwise it goes, read and deleted through one handle that no other
// program shares meanwhile.
bool mustKeep(const std::wstring& aside, const pricelist::FileContent& read) {
  FileHandle file{CreateFileW(aside.c_str(), GENERIC_READ | DELETE, 0, nullptr, OPEN_EXISTING, 0, nullptr)};
  if (!file) return GetLastError() != ERROR_FILE_NOT_FOUND && GetLastError() != ERROR_PATH_NOT_FOUND;
  if (read.bytes.empty()) return true;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file.h, &size) || static_cast<std::uint64_t>(size.QuadPart) != read.bytes.size()) return true;
  std::optional<Text> bytes = readRest(file.h, read.bytes.size());
  return !bytes || *bytes != read.bytes || !deleteOpen(file.h);
}

enum class Step { creating, writing, replacing };

WriteFailure failureOf(DWORD error, Step step, const std::wstring& target, const FileCalls& calls) {
  switch (error) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
      return WriteFailure::inUse;
    // The new page could not take the name: if a page is there, another writer put it there.
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT:
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT_2:
      return exists(target) ? WriteFailure::writtenMeanwhile : WriteFailure::inUse;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return WriteFailure::writtenMeanwhile;
    // ReplaceFileW reports a held target under this code too, which it also uses for a folder
    // the user may not write to.
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
      return isHeld(target, calls) ? WriteFailure::inUse : WriteFailure::accessDenied;
    // Once the copy is written, its folder was there: a page that vanishes from under the
    // replace was being replaced by another writer, unless the folder went with it.
    case ERROR_PATH_NOT_FOUND:
    case ERROR_FILE_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return step == Step::replacing && exists(folderOf(target)) ? WriteFailure::writtenMeanwhile
                                                                 : WriteFailure::folderMissing;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return WriteFailure::diskFull;
    default:
      return WriteFailure::other;
  }
}

// A page the user hid stays hidden. ReplaceFileW carries the attributes over on Windows but not
// under Wine, and a page that was not there before has none to keep.
void keepAttributes(const std::wstring& target, DWORD earlier) {
  constexpr DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  if (earlier == INVALID_FILE_ATTRIBUTES) return;
  DWORD now = attributesOf(target);
  if (now == INVALID_FILE_ATTRIBUTES || (now & kept) == (earlier & kept)) return;
  constexpr DWORD settable = kept | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_OFFLINE |
                             FILE_ATTRIBUTE_TEMPORARY;
  SetFileAttributesW(target.c_str(), (now & settable & ~kept) | (earlier & kept));
}

}  // namespace

// Another instance's replace (of an older version) has its file there for as long as the replace
// takes to clear it away; one that holds a page of this program is a killed build's.
bool isReplaceLeftover(const std::wstring& folder, std::wstring_view name) {
  if (!isReplaceTemporary(name)) return false;
  std::wstring path = folder;
  if (!path.empty() && path.back() != L'\\') path += L'\\';
  path += name;
  if (holdsProgramsPage(path)) return true;
  return underWine() && waitOut([&] { return !exists(path); });
}

namespace {

// The content of a file that was there a moment ago, or what keeps it from being read. Opened
// without asking first: a name that is not there costs Wine a look through the whole folder.
pricelist::FileContent readWhole(const std::wstring& path) {
  using State = pricelist::FileContent::State;
  FileHandle file = openToRead(path);
  if (!file) {
    DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return {State::missing, {}};
    // A sub-folder of the page's name, which opens only as a folder, is no page: nothing to
    // read, and the write says what is in the way.
    if (DWORD attributes = attributesOf(path);
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
      return {State::missing, {}};
    return {State::unreadable, {}};
  }
  LARGE_INTEGER size;
  FILETIME written;
  if (!GetFileSizeEx(file.h, &size) || !GetFileTime(file.h, nullptr, nullptr, &written)) return {State::unreadable, {}};
  std::optional<Text> bytes = readRest(file.h, static_cast<std::size_t>(size.QuadPart));
  if (!bytes) return {State::unreadable, {}};
  return {State::read, std::move(*bytes), timeOf(written)};
}

// The new page stays under its temporary name while no page is in place: it may hold the texts
// the build carried over, and a later build reads it as the page. Another writer's replace that
// has the page off its name for a moment is waited out.
void discardTemporary(const std::wstring& temporary, const std::wstring& target, const FileCalls& calls) {
  if (waitOut([&] { return exists(target); })) calls.deleteFile(temporary.c_str());
}

pricelist::FileContent readBeside(const std::wstring& path, const Beside& beside) {
  using State = pricelist::FileContent::State;
  if (beside.target != INVALID_FILE_ATTRIBUTES || !beside.listed) {
    if (beside.target != INVALID_FILE_ATTRIBUTES && (beside.target & FILE_ATTRIBUTE_DIRECTORY))
      return {State::missing, {}};
    return readWhole(path);
  }
  std::optional<std::wstring> left = killedWritersPage(path, beside);
  if (!left) return {State::missing, {}};
  pricelist::FileContent found = readWhole(*left);
  if (found.state != State::read) return {State::missing, {}};
  found.leftByAKilledBuild = true;
  return found;
}

// Whether the target is no longer what was read, asked as late as can be; `there` says whether it
// is there now. Another program holding it without read sharing keeps that from being known.
WriteFailure changedSince(const pricelist::FileContent& read, const std::wstring& target, bool& there) {
  using State = pricelist::FileContent::State;
  if (read.state == State::missing) {
    there = exists(target);
    return there ? WriteFailure::changedMeanwhile : WriteFailure::none;
  }
  pricelist::FileContent now = read.leftByAKilledBuild ? readCarefully(target) : readWhole(target);
  there = now.state != State::missing && !now.leftByAKilledBuild;
  if (now.state == State::unreadable) return WriteFailure::inUse;
  return now == read ? WriteFailure::none : WriteFailure::changedMeanwhile;
}

}  // namespace

pricelist::FileContent readCarefully(const std::wstring& path, bool* alone, const Beside* seen) {
  Beside beside = seen ? *seen : lookBeside(path);
  if (alone) *alone = beside.listed && beside.target == INVALID_FILE_ATTRIBUTES && beside.files.empty();
  return readBeside(path, beside);
}

bool isAsRead(const std::wstring& path, const pricelist::FileContent& read) {
  bool there = false;
  return changedSince(read, path, there) == WriteFailure::none;
}

namespace {

// A page where there was none: the copy, once whole, takes the name in one step that fails if
// anything has it meanwhile, which asks as late as can be whether a page has come. A build killed
// before leaves a partial copy only, and no page with it: nothing had been read into this one.
WriteFailure putWhereNoneWas(const std::wstring& part, const std::wstring& target, const FileCalls& calls) {
  if (calls.moveFile(part.c_str(), target.c_str(), 0)) return WriteFailure::none;
  DWORD error = GetLastError();
  calls.deleteFile(part.c_str());
  if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
    DWORD now = attributesOf(target);
    if (now != INVALID_FILE_ATTRIBUTES && (now & FILE_ATTRIBUTE_DIRECTORY)) return WriteFailure::folderInTheWay;
    return WriteFailure::changedMeanwhile;
  }
  return failureOf(error, Step::replacing, target, calls);
}

}  // namespace

WriteFailure writeCarefully(const std::wstring& target, const Text& bytes, const pricelist::FileContent& read,
                            const FileCalls& calls, std::wstring* displaced, bool alone,
                            const std::vector<std::wstring>& leftovers) {
  alone = alone && read.state == pricelist::FileContent::State::missing;
  const Beside beside = alone ? Beside{} : lookBeside(target);
  const DWORD existing = beside.target;
  if (existing != INVALID_FILE_ATTRIBUTES) {
    // A read-only page was made so on purpose; replacing it would quietly drop that protection.
    if (existing & FILE_ATTRIBUTE_READONLY) return WriteFailure::accessDenied;
    if (existing & FILE_ATTRIBUTE_DIRECTORY) return WriteFailure::folderInTheWay;
    // Replacing the link would cut the user's tie to the other file; following it would change
    // that file.
    if (isLinked(target, false)) return WriteFailure::linked;
    clearLeftovers(target, beside, calls);
  }

  std::wstring part, whole;
  unsigned attempt = 0;
  DWORD error = 0;
  FileHandle file = createTemporary(target, beside, part, whole, attempt, error, calls);
  if (!file) return failureOf(error, Step::creating, target, calls);
  bool written = writeAll(file.h, bytes, error, calls);
  file.close();
  if (written && alone) return putWhereNoneWas(part, target, calls);
  if (written && !calls.moveFile(part.c_str(), whole.c_str(), 0)) {
    error = GetLastError();
    written = false;
  }
  if (!written) {
    calls.deleteFile(part.c_str());
    return failureOf(error, Step::writing, target, calls);
  }
  // Whatever can be asked before the late check is: between it and the replace stands nothing.
  const std::wstring aside = asideName(target, beside, attempt);
  if (read.state == pricelist::FileContent::State::read && !read.leftByAKilledBuild && isHeld(target, calls)) {
    discardTemporary(whole, target, calls);
    return WriteFailure::inUse;
  }
  // As late as can be: what the user was asked about is what is replaced, or nothing is.
  bool there = false;
  if (WriteFailure changed = changedSince(read, target, there); changed != WriteFailure::none) {
    discardTemporary(whole, target, calls);
    return changed;
  }
  bool movedAside = false;
  bool placed = putInPlace(whole, target, aside, there, error, movedAside, calls);
  if (movedAside && mustKeep(aside, read) && displaced) *displaced = aside;
  if (placed) {
    keepAttributes(target, existing);
    clearLeftovers(target, beside, calls);
    for (const std::wstring& left : leftovers)
      if (holdsProgramsPage(left)) calls.deleteFile(left.c_str());
    return WriteFailure::none;
  }
  discardTemporary(whole, target, calls);
  return failureOf(error, Step::replacing, target, calls);
}

namespace {

// The part of a kept copy that a killed process was writing: "<name>.<process>-…-<n>.part.tmp".
bool isKilledWritersPart(const std::wstring& found) {
  for (std::size_t dot = found.find(L'.'); dot != std::wstring::npos; dot = found.find(L'.', dot + 1)) {
    std::optional<pricelist::Temporary> copy = pricelist::temporaryOf(asU16(found), asU16(found).substr(0, dot));
    if (copy) return !copy->whole && isOwnOrGone(copy->writer);
  }
  return false;
}

}  // namespace

pricelist::Created createWhole(const std::wstring& target, const Text& bytes, const FileCalls& calls) {
  const std::wstring folder = folderOf(target), name = nameOf(target);
  // Where the folder lies; each file made or removed in it is checked to lie there by its handle,
  // so that a folder swapped for a link meanwhile leads nothing outside.
  const std::wstring place = ownPlace(folder);
  if (!isInItsPlace(folder, place)) return pricelist::Created::failed;
  for (const Beside::Entry& found : filesMatching(folder, L"*.part.tmp"))
    if (isKilledWritersPart(found.name)) deleteIfIn(folder + L"\\" + found.name, place, calls);
  std::wstring part;
  FileHandle file;
  for (unsigned attempt = 0; !file && attempt <= 100; ++attempt) {
    part = ownTemporary(folder, name, attempt, false);
    file = FileHandle{calls.createFile(part.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                       nullptr)};
    if (!file && GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  if (!file) return pricelist::Created::failed;
  if (!liesIn(file.h, place)) {
    deleteOpen(file.h);
    return pricelist::Created::failed;
  }
  DWORD error = 0;
  bool written = writeAll(file.h, bytes, error, calls);
  file.close();
  if (written && calls.moveFile(part.c_str(), target.c_str(), 0)) return pricelist::Created::made;
  error = GetLastError();
  calls.deleteFile(part.c_str());
  if (written && (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)) return pricelist::Created::exists;
  return pricelist::Created::failed;
}

pricelist::Created moveWhole(const std::wstring& from, const std::wstring& to, const FileCalls& calls) {
  const std::wstring place = ownPlace(folderOf(to));
  if (!isInItsPlace(folderOf(to), place)) return pricelist::Created::failed;
  if (calls.moveFile(from.c_str(), to.c_str(), 0)) {
    // Swapped for a link between the look and the move: the file goes back where it was.
    FileHandle moved{CreateFileW(to.c_str(), FILE_READ_ATTRIBUTES, shareAll, nullptr, OPEN_EXISTING, 0, nullptr)};
    if (!moved || liesIn(moved.h, place)) return pricelist::Created::made;
    moved.close();
    calls.moveFile(to.c_str(), from.c_str(), 0);
    return pricelist::Created::failed;
  }
  DWORD error = GetLastError();
  return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? pricelist::Created::exists
                                                                      : pricelist::Created::failed;
}

}  // namespace app
