#include "app/picture_set.h"

#include <algorithm>
#include <optional>

#include "app/careful_write.h"
#include "app/win/files.h"
#include "app/win/handles.h"
#include "pricelist/names.h"

namespace app::pictures {
namespace {

using win::asU16;
using win::asWide;
using win::FileHandle;
using win::FindHandle;

constexpr std::wstring_view stem = L"报价单-";
constexpr std::wstring_view longStem = L"报价单-长图";

bool endsWithJpg(std::wstring_view name) {
  if (name.size() < 4) return false;
  std::wstring_view end = name.substr(name.size() - 4);
  return end[0] == L'.' && (end[1] | 0x20) == L'j' && (end[2] | 0x20) == L'p' && (end[3] | 0x20) == L'g';
}

bool digitsOnly(std::wstring_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

// The note of a set being put in place: the temporary and the final name of each picture.
std::wstring noteKey() { return std::wstring(setFolderName); }

std::vector<std::wstring> filesIn(const std::wstring& folder, const wchar_t* pattern) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW entry;
  FindHandle search{FindFirstFileExW((folder + L"\\" + pattern).c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch,
                                     nullptr, 0)};
  if (!search) return names;
  do {
    if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.emplace_back(entry.cFileName);
  } while (FindNextFileW(search.h, &entry));
  return names;
}

// The temporary of a picture, or of the note, that some writer made: which process, and whether whole.
std::optional<pricelist::Temporary> temporaryOfSet(const std::wstring& name) {
  for (std::size_t dot = name.find(L'.'); dot != std::wstring::npos; dot = name.find(L'.', dot + 1)) {
    std::wstring_view file = std::wstring_view(name).substr(0, dot + (endsWithJpg(std::wstring_view(name).substr(0, dot + 4)) ? 4 : 0));
    if (file != noteKey() && !isProgramsName(file)) continue;
    if (std::optional<pricelist::Temporary> t = pricelist::temporaryOf(asU16(name), asU16(file))) return t;
  }
  return std::nullopt;
}

SetFailure failureOf(DWORD error) {
  switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return {SetFailure::diskFull};
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT: return {SetFailure::accessDenied};
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE: return {SetFailure::held};
    case ERROR_PATH_NOT_FOUND:
    case ERROR_FILE_NOT_FOUND: return {SetFailure::folderMissing};
    default: return {SetFailure::other};
  }
}

// Whole under the temporary name `whole`, written as `part` first.
DWORD writeWhole(const std::wstring& part, const std::wstring& whole, const std::string& bytes, const win::FileCalls& calls) {
  FileHandle file{calls.createFile(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr)};
  if (!file) return GetLastError();
  DWORD error = 0;
  bool written = writeAll(file.h, bytes, error, calls);
  file.close();
  if (written && calls.moveFile(part.c_str(), whole.c_str(), 0)) return 0;
  if (written) error = GetLastError();
  calls.deleteFile(part.c_str());
  return error ? error : ERROR_WRITE_FAULT;
}

std::string noteBytes(const std::vector<std::pair<std::wstring, std::wstring>>& moves) {
  std::wstring text;
  for (const auto& [from, to] : moves) text += from + L'|' + to + L'\n';
  return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
}

std::vector<std::pair<std::wstring, std::wstring>> movesOf(const std::string& bytes) {
  std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
  std::vector<std::pair<std::wstring, std::wstring>> moves;
  for (std::size_t start = 0, end; (end = text.find(L'\n', start)) != std::wstring::npos; start = end + 1) {
    std::wstring line = text.substr(start, end - start);
    std::size_t bar = line.find(L'|');
    if (bar != std::wstring::npos) moves.emplace_back(line.substr(0, bar), line.substr(bar + 1));
  }
  return moves;
}

// The moves of a note, done: the set in place, and the earlier run's pictures it lacks gone.
bool finishMoves(const std::wstring& folder, const std::vector<std::pair<std::wstring, std::wstring>>& moves,
                 const win::FileCalls& calls) {
  bool done = true;
  for (const auto& [from, to] : moves) {
    std::wstring source = folder + L"\\" + from;
    if (win::attributesOf(source) == INVALID_FILE_ATTRIBUTES) continue;  // moved before
    done = calls.moveFile(source.c_str(), (folder + L"\\" + to).c_str(), MOVEFILE_REPLACE_EXISTING) && done;
  }
  if (!done) return false;
  for (const std::wstring& name : filesIn(folder, L"报价单-*")) {
    if (!isProgramsName(name)) continue;
    bool kept = std::any_of(moves.begin(), moves.end(), [&](const auto& m) { return CompareStringOrdinal(m.second.c_str(), -1, name.c_str(), -1, TRUE) == CSTR_EQUAL; });
    if (!kept) calls.deleteFile((folder + L"\\" + name).c_str());
  }
  return true;
}

std::optional<std::string> readAll(const std::wstring& path) {
  FileHandle file{CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr)};
  if (!file) return std::nullopt;
  std::string bytes;
  char chunk[4096];
  DWORD got = 0;
  while (ReadFile(file.h, chunk, sizeof chunk, &got, nullptr) && got > 0) bytes.append(chunk, got);
  return bytes;
}

// Whether another program holds the file open now: then it could not be replaced or removed.
bool isHeld(const std::wstring& path, const win::FileCalls& calls) {
  FileHandle probe{calls.createFile(path.c_str(), DELETE, 0, nullptr, OPEN_EXISTING, 0, nullptr)};
  return !probe && GetLastError() == ERROR_SHARING_VIOLATION;
}

}  // namespace

std::wstring numberedName(std::size_t index, std::size_t count) {
  std::wstring number = std::to_wstring(index);
  std::size_t digits = std::max<std::size_t>(2, std::to_wstring(count).size());
  return std::wstring(stem) + std::wstring(digits > number.size() ? digits - number.size() : 0, L'0') + number + L".jpg";
}

std::wstring longName(std::size_t index, std::size_t parts) {
  return std::wstring(longStem) + (parts == 1 ? L"" : L"-" + std::to_wstring(index)) + L".jpg";
}

bool isProgramsName(std::wstring_view name) {
  if (!endsWithJpg(name)) return false;
  std::wstring_view body = name.substr(0, name.size() - 4);
  if (body == longStem) return true;
  if (body.starts_with(longStem) && body.size() > longStem.size() + 1 && body[longStem.size()] == L'-')
    return digitsOnly(body.substr(longStem.size() + 1));
  return body.starts_with(stem) && digitsOnly(body.substr(stem.size()));
}

PictureSet::PictureSet(std::wstring folder, const win::FileCalls& calls) : folder_(std::move(folder)), calls_(calls) {
  // A note whose writer is gone: its set was whole, and the move is finished now.
  for (const std::wstring& name : filesIn(folder_, L"*.tmp")) {
    std::optional<pricelist::Temporary> t = pricelist::temporaryOf(asU16(name), asU16(noteKey()));
    if (!t || !t->whole || !isOwnOrGone(t->process)) continue;
    std::wstring path = folder_ + L"\\" + name;
    if (std::optional<std::string> note = readAll(path); note && finishMoves(folder_, movesOf(*note), calls_))
      calls_.deleteFile(path.c_str());
  }
  // Every other temporary of a writer that is gone is of a set that never was whole.
  for (const std::wstring& name : filesIn(folder_, L"*.tmp")) {
    std::optional<pricelist::Temporary> t = temporaryOfSet(name);
    if (t && isOwnOrGone(t->process) && !pricelist::temporaryOf(asU16(name), asU16(noteKey())))
      calls_.deleteFile((folder_ + L"\\" + name).c_str());
  }
}

PictureSet::~PictureSet() {
  if (placed_) return;
  for (const auto& added : added_) calls_.deleteFile(added.second.c_str());
}

SetFailure PictureSet::add(const std::wstring& key, const std::string& bytes) {
  for (unsigned attempt = 0; attempt <= 100; ++attempt) {
    std::wstring part = ownTemporary(folder_, key, attempt, false), whole = ownTemporary(folder_, key, attempt, true);
    if (win::attributesOf(whole) != INVALID_FILE_ATTRIBUTES) continue;
    DWORD error = writeWhole(part, whole, bytes, calls_);
    if (error == 0) {
      added_.emplace_back(key, whole);
      return {};
    }
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return failureOf(error);
  }
  return {SetFailure::other};
}

std::wstring PictureSet::temporaryOf(const std::wstring& key) const {
  for (const auto& added : added_)
    if (added.first == key) return added.second;
  return {};
}

SetFailure PictureSet::put(const std::vector<std::wstring>& names) {
  std::vector<std::pair<std::wstring, std::wstring>> moves;
  for (std::size_t i = 0; i < added_.size() && i < names.size(); ++i)
    moves.emplace_back(added_[i].second.substr(folder_.size() + 1), names[i]);
  // Nothing is moved while another program holds a picture of the earlier set: the set would
  // then stand half new.
  for (const std::wstring& name : filesIn(folder_, L"报价单-*"))
    if (isProgramsName(name) && isHeld(folder_ + L"\\" + name, calls_)) return {SetFailure::held, name};
  std::wstring note;
  for (unsigned attempt = 0; note.empty() && attempt <= 100; ++attempt) {
    std::wstring whole = ownTemporary(folder_, noteKey(), attempt, true);
    if (win::attributesOf(whole) != INVALID_FILE_ATTRIBUTES) continue;
    if (DWORD error = writeWhole(ownTemporary(folder_, noteKey(), attempt, false), whole, noteBytes(moves), calls_))
      return failureOf(error);
    note = whole;
  }
  if (note.empty()) return {SetFailure::other};
  placed_ = true;  // from here on the note finishes the move, if this run does not
  if (!finishMoves(folder_, moves, calls_)) return failureOf(GetLastError());
  calls_.deleteFile(note.c_str());
  return {};
}

}  // namespace app::pictures
