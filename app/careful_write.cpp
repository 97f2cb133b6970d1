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

}  // namespace

std::wstring ownTemporary(const std::wstring& folder, const std::wstring& file, unsigned attempt, bool whole) {
  return folder + L"\\" + std::wstring(asWide(pricelist::temporaryName(asU16(file), GetCurrentProcessId(), attempt, whole)));
}

namespace {

bool exists(const std::wstring& path) { return attributesOf(path) != INVALID_FILE_ATTRIBUTES; }

// The target's folder and name; the target is a whole path, so it has a backslash.
std::wstring folderOf(const std::wstring& target) { return target.substr(0, target.find_last_of(L'\\')); }
std::wstring nameOf(const std::wstring& target) { return target.substr(target.find_last_of(L'\\') + 1); }

std::uint64_t timeOf(const FILETIME& t) { return (std::uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime; }

std::vector<std::wstring> namesMatching(const std::wstring& folder, const std::wstring& pattern) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW entry;
  FindHandle search{FindFirstFileExW((folder + L"\\" + pattern).c_str(), FindExInfoBasic, &entry,
                                     FindExSearchNameMatch, nullptr, 0)};
  if (!search) return names;
  do {
    if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.emplace_back(entry.cFileName);
  } while (FindNextFileW(search.h, &entry));
  return names;
}

bool sameName(std::wstring_view a, std::wstring_view b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

}  // namespace

bool Beside::has(std::wstring_view name) const {
  return std::any_of(files.begin(), files.end(), [&](const Entry& file) { return sameName(file.name, name); });
}

void Beside::note(std::wstring_view target, const WIN32_FIND_DATAW& entry) {
  std::wstring_view found = entry.cFileName;
  if (found.size() < target.size() || !sameName(found.substr(0, target.size()), target)) return;
  if (found.size() == target.size())
    this->target = entry.dwFileAttributes;
  else if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    files.push_back({std::wstring(found), timeOf(entry.ftLastWriteTime)});
}

namespace {

Beside lookBeside(const std::wstring& target) {
  Beside beside;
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

// A process that is gone leaves its id free; one of another user's answers, but is not gone.
bool isRunning(DWORD process) {
  win::ProcessHandle handle{OpenProcess(SYNCHRONIZE, FALSE, process)};
  if (!handle) return GetLastError() != ERROR_INVALID_PARAMETER;
  return WaitForSingleObject(handle.h, 0) == WAIT_TIMEOUT;
}

}  // namespace

bool isOwnOrGone(unsigned long process) { return process == GetCurrentProcessId() || !isRunning(process); }

namespace {

// The copies beside the target (as found before the write) whose writer was killed before it could
// remove them, called only once a page is in place: while none is, a whole one may be the only page
// there is. Those of a writer still running are its own business: it may be about to put one in
// place; one that a writer killed since leaves is cleared by the next write.
void clearLeftovers(const std::wstring& target, const Beside& beside, const FileCalls& calls) {
  const std::wstring folder = folderOf(target), name = nameOf(target);
  for (const Beside::Entry& found : beside.files) {
    std::optional<pricelist::Temporary> copy = pricelist::temporaryOf(asU16(found.name), asU16(name));
    if (copy && isOwnOrGone(copy->process)) calls.deleteFile((folder + L"\\" + found.name).c_str());
  }
}

// The newest whole copy beside the target that a writer no longer running left: a build killed in
// the replace, after the earlier page was gone and before its own took the name.
std::optional<std::wstring> killedWritersPage(const std::wstring& target, const Beside& beside) {
  const std::wstring folder = folderOf(target), name = nameOf(target);
  const Beside::Entry* newest = nullptr;
  for (const Beside::Entry& file : beside.files) {
    std::optional<pricelist::Temporary> copy = pricelist::temporaryOf(asU16(file.name), asU16(name));
    if (!copy || !copy->whole || copy->process == GetCurrentProcessId() || isRunning(copy->process)) continue;
    if (!newest || file.written > newest->written) newest = &file;
  }
  if (!newest) return std::nullopt;
  return folder + L"\\" + newest->name;
}

// Names beside the target that no other writer uses, the one to write made by creating the file:
// `part` while it is written, `whole` once it is.
FileHandle createTemporary(const std::wstring& target, const Beside& beside, std::wstring& part, std::wstring& whole,
                           DWORD& error, const FileCalls& calls) {
  const std::wstring folder = folderOf(target), file = nameOf(target);
  for (unsigned attempt = 0;; ++attempt) {
    part = ownTemporary(folder, file, attempt, false);
    whole = ownTemporary(folder, file, attempt, true);
    // A whole one of a process long gone whose id this one has now is a page, and stays. It was
    // there before this write began: no other writer makes a copy with this process's id.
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
std::wstring finalPath(const std::wstring& path) {
  FileHandle h{CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, shareAll, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr)};
  if (!h) return {};
  DWORD n = GetFinalPathNameByHandleW(h.h, nullptr, 0, FILE_NAME_NORMALIZED);
  if (n == 0) return {};
  std::wstring resolved(n, L'\0');
  n = GetFinalPathNameByHandleW(h.h, resolved.data(), n, FILE_NAME_NORMALIZED);
  resolved.resize(n);
  return resolved;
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

// Wine's ReplaceFileW moves the target aside to a "rf*.tmp" file that it makes first and then
// deletes, and leaves that file behind when the move fails, or when another program (another
// instance's check, say) holds the moved page for that moment. Windows makes none. Only the files
// of this form that were not there before the replace are its own, or another replace's of this
// moment, which would delete them too: Wine never reads one back. A listing meanwhile waits for
// such a file to go (isPassingReplaceFile); every other file is the user's, and is listed.
bool isReplaceTemporary(std::wstring_view name) {
  constexpr std::wstring_view ending = L".tmp";
  if (name.size() < 2 + 1 + ending.size() || !sameName(std::wstring(name.substr(0, 2)), L"rf") ||
      !sameName(std::wstring(name.substr(name.size() - ending.size())), std::wstring(ending)))
    return false;
  // As GetTempFileNameW makes them: up to four hexadecimal digits.
  std::wstring_view digits = name.substr(2, name.size() - 2 - ending.size());
  return digits.size() <= 4 && std::all_of(digits.begin(), digits.end(), [](wchar_t c) {
           return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F');
         });
}

bool underWine() {
  static const bool wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
  return wine;
}

class ReplaceLeftovers {
 public:
  explicit ReplaceLeftovers(const std::wstring& folder) : folder_(folder), before_(namesMatching(folder, pattern)) {}
  void clear(const FileCalls& calls) const {
    for (const std::wstring& name : namesMatching(folder_, pattern)) {
      if (!isReplaceTemporary(name) || std::find(before_.begin(), before_.end(), name) != before_.end())
        continue;
      std::wstring path = folder_ + L"\\" + name;
      waitOut([&] { return calls.deleteFile(path.c_str()) || GetLastError() != ERROR_SHARING_VIOLATION; });
    }
  }

 private:
  static constexpr const wchar_t* pattern = L"rf*.tmp";
  std::wstring folder_;
  std::vector<std::wstring> before_;
};

// Puts the finished temporary file in the target's place in one step; `there` says whether the
// target is there, as asked right before. A target that appears meanwhile is not replaced unasked:
// it is another writer's.
bool putInPlace(const std::wstring& temporary, const std::wstring& target, bool there, DWORD& error,
                const FileCalls& calls) {
  if (!there) {
    if (calls.moveFile(temporary.c_str(), target.c_str(), 0)) return true;
    error = GetLastError();
    return false;
  }
  // Asked as late as can be. Another program may still open the page between this and the
  // replace's own opening of it; that window is as short as the two calls.
  ReplaceLeftovers leftovers(folderOf(target));
  bool replaced = false;
  waitOut([&] {
    if (isHeldNow(target, calls)) {
      error = ERROR_SHARING_VIOLATION;
    } else if (calls.replaceFile(target.c_str(), temporary.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                                 nullptr, nullptr)) {
      return replaced = true;
    } else {
      error = GetLastError();
    }
    return error != ERROR_SHARING_VIOLATION && !isHeldNow(target, calls);
  });
  // Wine's ReplaceFileW names its file of the moment after the target's path cut at MAX_PATH
  // characters, which in a folder that deep can leave no room for the name: it fails on a name it
  // spelled itself while the page is there as it was. A rename in one step serves there too.
  if (!replaced && (error == ERROR_INVALID_NAME || error == ERROR_PATH_NOT_FOUND || error == ERROR_FILE_NOT_FOUND) &&
      target.size() > MAX_PATH &&
      exists(target) && !isHeldNow(target, calls)) {
    replaced = calls.moveFile(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING);
    if (!replaced) error = GetLastError();
  }
  leftovers.clear(calls);
  if (replaced) return true;
  // Without a backup name this code means the earlier page is already gone and the new one
  // still under its temporary name: finishing the move is all that is left to do.
  if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT && !exists(target) &&
      calls.moveFile(temporary.c_str(), target.c_str(), 0))
    return true;
  return false;
}

enum class Step { creating, writing, replacing };

WriteFailure failureOf(DWORD error, Step step, const std::wstring& target, const FileCalls& calls) {
  switch (error) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
      return WriteFailure::inUse;
    // The earlier page is gone and the new one could not take its place: if a page is there
    // all the same, another writer put it there.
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

}  // namespace

// As long as the replace that made it may take to clear it away, its own cleanup included.
bool isPassingReplaceFile(const std::wstring& folder, std::wstring_view name) {
  if (!underWine() || !isReplaceTemporary(name)) return false;
  std::wstring path = folder;
  if (!path.empty() && path.back() != L'\\') path += L'\\';
  path += name;
  return waitOut([&] { return !exists(path); });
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
  Text bytes(static_cast<std::size_t>(size.QuadPart), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    DWORD got = 0;
    if (!ReadFile(file.h, bytes.data() + done, chunk, &got, nullptr)) return {State::unreadable, {}};
    if (got == 0) break;  // it shrank meanwhile
    done += got;
  }
  bytes.resize(done);
  return {State::read, std::move(bytes), timeOf(written)};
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
                            const FileCalls& calls, bool alone) {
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
  DWORD error = 0;
  FileHandle file = createTemporary(target, beside, part, whole, error, calls);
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
  // As late as can be: what the user was asked about is what is replaced, or nothing is.
  bool there = false;
  if (WriteFailure changed = changedSince(read, target, there); changed != WriteFailure::none) {
    discardTemporary(whole, target, calls);
    return changed;
  }
  if (putInPlace(whole, target, there, error, calls)) {
    keepAttributes(target, existing);
    clearLeftovers(target, beside, calls);
    return WriteFailure::none;
  }
  discardTemporary(whole, target, calls);
  return failureOf(error, Step::replacing, target, calls);
}

namespace {

// The part of a kept copy that a killed process was writing: "<name>.<process>-<n>.part.tmp".
bool isKilledWritersPart(const std::wstring& found) {
  for (std::size_t dot = found.find(L'.'); dot != std::wstring::npos; dot = found.find(L'.', dot + 1)) {
    std::optional<pricelist::Temporary> copy = pricelist::temporaryOf(asU16(found), asU16(found).substr(0, dot));
    if (copy) return !copy->whole && isOwnOrGone(copy->process);
  }
  return false;
}

}  // namespace

pricelist::Created createWhole(const std::wstring& target, const Text& bytes, const FileCalls& calls) {
  const std::wstring folder = folderOf(target), name = nameOf(target);
  for (const std::wstring& found : namesMatching(folder, L"*.part.tmp"))
    if (isKilledWritersPart(found)) calls.deleteFile((folder + L"\\" + found).c_str());
  std::wstring part;
  FileHandle file;
  for (unsigned attempt = 0; !file && attempt <= 100; ++attempt) {
    part = ownTemporary(folder, name, attempt, false);
    file = FileHandle{calls.createFile(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (!file && GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  if (!file) return pricelist::Created::failed;
  DWORD error = 0;
  bool written = writeAll(file.h, bytes, error, calls);
  file.close();
  if (written && calls.moveFile(part.c_str(), target.c_str(), 0)) return pricelist::Created::made;
  error = GetLastError();
  calls.deleteFile(part.c_str());
  if (written && (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)) return pricelist::Created::exists;
  return pricelist::Created::failed;
}

}  // namespace app
