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

bool sameName(std::wstring_view a, std::wstring_view b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// The note of a set being put in place is a temporary of this name: "报价单图片.<process>-<n>.tmp".
const std::wstring noteName(setFolderName);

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

// The temporary of a picture, or of the note, that some run made: which process, and whether whole.
std::optional<pricelist::Temporary> temporaryOfSet(std::wstring_view name) {
  for (std::size_t dot = name.find(L'.'); dot != std::wstring_view::npos; dot = name.find(L'.', dot + 1)) {
    std::wstring_view file = name.substr(0, dot);
    if (file != noteName && !isProgramsName(file)) continue;
    if (std::optional<pricelist::Temporary> t = pricelist::temporaryOf(asU16(name), asU16(file))) return t;
  }
  return std::nullopt;
}

SetFailure failureOf(DWORD error, const std::wstring& name = {}) {
  switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return {SetFailure::diskFull};
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT: return {SetFailure::accessDenied};
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE: return {SetFailure::held, name};
    case ERROR_PATH_NOT_FOUND:
    case ERROR_FILE_NOT_FOUND: return {SetFailure::folderMissing};
    default: return {SetFailure::other};
  }
}

// Whole under the temporary name `whole`, written as `part` first; `flags`: MOVEFILE_REPLACE_EXISTING
// where `whole` is there already and is replaced in one step.
DWORD writeWhole(const std::wstring& part, const std::wstring& whole, const std::string& bytes, const win::FileCalls& calls,
                 DWORD flags = 0) {
  FileHandle file{calls.createFile(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr)};
  if (!file) return GetLastError();
  DWORD error = 0;
  bool written = writeAll(file.h, bytes, error, calls);
  file.close();
  if (written && calls.moveFile(part.c_str(), whole.c_str(), flags)) return 0;
  if (written) error = GetLastError();
  calls.deleteFile(part.c_str());
  return error ? error : ERROR_WRITE_FAULT;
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

// Whether another program holds the file open now: then it could not be moved or removed.
bool isHeld(const std::wstring& path, const win::FileCalls& calls) {
  FileHandle probe{calls.createFile(path.c_str(), DELETE, 0, nullptr, OPEN_EXISTING, 0, nullptr)};
  return !probe && GetLastError() == ERROR_SHARING_VIOLATION;
}

// Names within the folder.
struct Move {
  std::wstring from, to;
};

// A set being put in place, as its note records it.
struct Plan {
  bool placed = false;      // every new picture has its name: what is left is removing the earlier ones
  std::vector<Move> aside;  // an earlier picture from its name to a temporary
  std::vector<Move> in;     // a new picture from its temporary to its name
};

std::string noteBytes(const Plan& plan) {
  std::wstring text = plan.placed ? L"placed\n" : L"placing\n";
  for (const Move& m : plan.aside) text += L"aside|" + m.from + L'|' + m.to + L'\n';
  for (const Move& m : plan.in) text += L"in|" + m.from + L'|' + m.to + L'\n';
  return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
}

bool isTemporary(std::wstring_view name) {
  std::optional<pricelist::Temporary> t = temporaryOfSet(name);
  return t && t->whole;
}

// A note's plan; nothing for one that is not whole, or that names a file other than the
// program's pictures and their temporaries in the folder (a note moves no file of the seller's).
std::optional<Plan> planOf(const std::string& bytes) {
  if (bytes.size() % sizeof(wchar_t)) return std::nullopt;
  std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
  if (!text.ends_with(L'\n')) return std::nullopt;
  Plan plan;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find(L'\n', start)) != std::wstring::npos; start = end + 1) {
    std::wstring_view line = std::wstring_view(text).substr(start, end - start);
    if (start == 0) {
      if (line != L"placed" && line != L"placing") return std::nullopt;
      plan.placed = line == L"placed";
      continue;
    }
    std::size_t bar = line.find(L'|'), second = line.find(L'|', bar + 1);
    if (bar == std::wstring_view::npos || second == std::wstring_view::npos) return std::nullopt;
    std::wstring_view step = line.substr(0, bar), from = line.substr(bar + 1, second - bar - 1), to = line.substr(second + 1);
    if (step == L"aside" && isProgramsName(from) && isTemporary(to))
      plan.aside.push_back({std::wstring(from), std::wstring(to)});
    else if (step == L"in" && isTemporary(from) && isProgramsName(to))
      plan.in.push_back({std::wstring(from), std::wstring(to)});
    else
      return std::nullopt;
  }
  return plan;
}

bool exists(const std::wstring& folder, const std::wstring& name) {
  return win::attributesOf(folder + L"\\" + name) != INVALID_FILE_ATTRIBUTES;
}

bool move(const std::wstring& folder, const std::wstring& from, const std::wstring& to, const win::FileCalls& calls) {
  return calls.moveFile((folder + L"\\" + from).c_str(), (folder + L"\\" + to).c_str(), 0) != FALSE;
}

// The earlier set back under its names: the new pictures back to their temporaries first (while
// the note is there, a new picture is under its temporary or else under its name), then the
// earlier ones to theirs. Done again from wherever a killed run, or a killed undo, stopped, it
// comes to the same. What it could not move back is said in what it answers.
SetFailure undo(const std::wstring& folder, const Plan& plan, const win::FileCalls& calls) {
  SetFailure left;
  auto failed = [&](const std::wstring& name) {
    DWORD error = GetLastError();
    if (left.kind == SetFailure::none) left.kind = failureOf(error).kind, left.name = name;
  };
  for (auto m = plan.in.rbegin(); m != plan.in.rend(); ++m)
    if (!exists(folder, m->from) && exists(folder, m->to) && !move(folder, m->to, m->from, calls)) {
      failed(m->to);
      left.placedNew.push_back(m->to);
    }
  for (auto m = plan.aside.rbegin(); m != plan.aside.rend(); ++m)
    if (exists(folder, m->to) && !move(folder, m->to, m->from, calls)) {
      failed(m->from);
      left.astray.emplace_back(m->from, m->to);
    }
  if (left.kind == SetFailure::held && left.name.empty()) left.kind = SetFailure::other;
  return left;
}

// The earlier pictures that were moved aside, removed: the new set stands alone.
bool finish(const std::wstring& folder, const Plan& plan, const win::FileCalls& calls) {
  bool done = true;
  for (const Move& m : plan.aside)
    if (exists(folder, m.to) && !calls.deleteFile((folder + L"\\" + m.to).c_str())) done = false;
  return done;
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
  if (body.starts_with(longStem)) {
    // The parts as numberedName counts them: 1, 2, …
    std::wstring_view part = body.substr(longStem.size());
    return part.size() > 1 && part[0] == L'-' && digitsOnly(part.substr(1)) && part[1] != L'0';
  }
  if (!body.starts_with(stem)) return false;
  std::wstring_view number = body.substr(stem.size());
  return number.size() >= 2 && digitsOnly(number) && number.find_first_not_of(L'0') != std::wstring_view::npos;
}

PictureSet::PictureSet(std::wstring folder, const win::FileCalls& calls) : folder_(std::move(folder)), calls_(calls) {
  // The notes of runs that are gone: one that had not got its new set whole under its names is
  // undone, one that had is finished.
  std::vector<std::wstring> needed;  // temporaries that a note not yet put right still needs
  bool unknown = false;              // a note that cannot be read: what it needs is not known
  for (const std::wstring& name : filesIn(folder_, L"*.tmp")) {
    std::optional<pricelist::Temporary> t = pricelist::temporaryOf(asU16(name), asU16(noteName));
    if (!t || !t->whole || !isOwnOrGone(t->writer)) continue;
    const std::wstring note = folder_ + L"\\" + name;
    std::optional<std::string> bytes = readAll(note);
    std::optional<Plan> plan = bytes ? planOf(*bytes) : std::nullopt;
    if (!plan) {
      unknown = true;
      continue;
    }
    if (plan->placed) {
      // What is left of it goes with the other temporaries below if it cannot go now.
      if (finish(folder_, *plan, calls_)) calls_.deleteFile(note.c_str());
      continue;
    }
    SetFailure undone = undo(folder_, *plan, calls_);
    if (undone.earlierWhole()) {
      // Its new pictures, back under their temporaries, go below.
      calls_.deleteFile(note.c_str());
      continue;
    }
    needed.push_back(name);
    for (const Move& m : plan->aside) needed.push_back(m.to);
    for (const Move& m : plan->in) needed.push_back(m.from);
    if (left_.kind == SetFailure::none) left_ = std::move(undone);
  }
  if (unknown) return;
  // Every other temporary of a run that is gone is of a set that was never put in place, or of
  // an earlier set that was replaced.
  for (const std::wstring& name : filesIn(folder_, L"*.tmp")) {
    std::optional<pricelist::Temporary> t = temporaryOfSet(name);
    if (!t || !isOwnOrGone(t->writer)) continue;
    if (t->whole && pricelist::temporaryOf(asU16(name), asU16(noteName))) continue;
    if (std::any_of(needed.begin(), needed.end(), [&](const std::wstring& n) { return sameName(n, name); })) continue;
    calls_.deleteFile((folder_ + L"\\" + name).c_str());
  }
}

PictureSet::~PictureSet() {
  if (state_ != State::drawing) return;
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
  Plan plan;
  for (std::size_t i = 0; i < added_.size() && i < names.size(); ++i)
    plan.in.push_back({added_[i].second.substr(folder_.size() + 1), names[i]});
  std::vector<std::wstring> earlier;
  for (const std::wstring& name : filesIn(folder_, L"报价单-*"))
    if (isProgramsName(name)) earlier.push_back(name);
  // Nothing is moved while another program holds a picture of the earlier set.
  for (const std::wstring& name : earlier)
    if (isHeld(folder_ + L"\\" + name, calls_)) return {SetFailure::held, name};
  for (const std::wstring& name : earlier) {
    std::wstring aside;
    for (unsigned attempt = 0; aside.empty() && attempt <= 100; ++attempt) {
      std::wstring whole = ownTemporary(folder_, name, attempt, true);
      if (win::attributesOf(whole) == INVALID_FILE_ATTRIBUTES) aside = whole.substr(folder_.size() + 1);
    }
    if (aside.empty()) return {SetFailure::other};
    plan.aside.push_back({name, aside});
  }

  // The note first, whole: from here on a kill is put right from it.
  std::wstring note, notePart;
  for (unsigned attempt = 0; note.empty() && attempt <= 100; ++attempt) {
    std::wstring whole = ownTemporary(folder_, noteName, attempt, true);
    if (win::attributesOf(whole) != INVALID_FILE_ATTRIBUTES) continue;
    notePart = ownTemporary(folder_, noteName, attempt, false);
    if (DWORD error = writeWhole(notePart, whole, noteBytes(plan), calls_)) return failureOf(error);
    note = whole;
  }
  if (note.empty()) return {SetFailure::other};
  state_ = State::kept;

  SetFailure failed;
  try {
    for (const Move& m : plan.aside)
      if (failed.kind == SetFailure::none && !move(folder_, m.from, m.to, calls_)) failed = failureOf(GetLastError(), m.from);
    for (const Move& m : plan.in)
      if (failed.kind == SetFailure::none && !move(folder_, m.from, m.to, calls_)) failed = failureOf(GetLastError(), m.to);
    if (failed.kind == SetFailure::none) {
      // The step is recorded before the earlier pictures go: from here on a kill is finished.
      plan.placed = true;
      if (DWORD error = writeWhole(notePart, note, noteBytes(plan), calls_, MOVEFILE_REPLACE_EXISTING)) {
        failed = failureOf(error);
        plan.placed = false;
      }
    }
    if (failed.kind == SetFailure::none) {
      state_ = State::placed;
      if (finish(folder_, plan, calls_)) calls_.deleteFile(note.c_str());
      return {};
    }
    SetFailure left = undo(folder_, plan, calls_);
    failed.astray = std::move(left.astray);
    failed.placedNew = std::move(left.placedNew);
    if (failed.earlierWhole()) {
      calls_.deleteFile(note.c_str());
      state_ = State::drawing;  // the new pictures are under their temporaries again, and go
    }
    return failed;
  } catch (...) {
    if (state_ == State::placed) return {};  // the set is in place; what is left of the earlier one goes next time
    // The note stays, and the next run puts the folder right from it.
    failed.kind = SetFailure::other;
    failed.unsettled = true;
    return failed;
  }
}

}  // namespace app::pictures
