// The careful write: a file replaced whole or left exactly as it was, whoever else is at it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/win/calls.h"
#include "pricelist/names.h"
#include "pricelist/platform.h"

namespace app {

// What is at a file and beside it, found in one look through its folder: under Wine each look
// through a folder, and each look for a name that is not there, reads all of it (tens of
// milliseconds in a folder of 100,000 files). The file's attributes (INVALID_FILE_ATTRIBUTES
// when it is not there), the other files whose names begin with its name, the copies that
// writers leave beside it among them, and the files of the folder named as Wine's replace names
// the file it moves aside for a moment ("rf*.tmp").
struct Beside {
  struct Entry {
    std::wstring name;
    std::uint64_t written;  // when it was last written
  };
  DWORD target = INVALID_FILE_ATTRIBUTES;
  std::vector<Entry> files;
  std::vector<Entry> replaceFiles;
  bool listed = true;  // false: the folder could not be looked through
  bool sawReplaceFiles = true;  // false: the look was for the file's own names only

  bool has(std::wstring_view name) const;
  // Takes in one entry of a look through the folder of the file named `target`; entries of
  // other names leave it as it was.
  void note(std::wstring_view target, const WIN32_FIND_DATAW& entry);
};

// Writes `bytes` to a temporary copy beside `target` (a whole path, as Win32Platform::systemPath
// gives it), gives it a name that says it is whole, and puts it in the target's place in one
// step, so that a reader sees the earlier file or the new one and never a part of either. Only
// while the target is still what `read` found (checked right before the replace; a target that
// was missing may not appear meanwhile: changedMeanwhile). Refused, with the file as it was: a file that any other
// program holds open, whatever it shares; a read-only file; a link to another file. Once a page
// is in place, the copies that killed processes left beside it are cleared away; while none is,
// the new page stays under its temporary name if it cannot take its place.
// The replace moves whatever has the target's name at that moment to a name of its own beside
// it, so that nothing saved after the late check is replaced unseen: when that is not what was
// read (or another program still holds it open, as an editor that writes its save later does),
// it stays there and `displaced` names it; otherwise it is deleted.
// `alone`: the reading found no target and nothing beside it, which spares the write a look
// through the folder. `leftovers`: files Wine's replace left beside the target holding a page of
// this program, as the listing found them, cleared away once the page is in place.
pricelist::WriteFailure writeCarefully(const std::wstring& target, const pricelist::Text& bytes,
                                       const pricelist::FileContent& read, const win::FileCalls& calls,
                                       std::wstring* displaced = nullptr, bool alone = false,
                                       const std::vector<std::wstring>& leftovers = {});

// The whole content of the file at `path` (a whole path), to check before it is replaced. A file
// held open without read sharing for longer than a moment is unreadable: its content is unknown.
// When there is no file, the newest whole page that a writer no longer running left beside it, if
// any: that is the page a killed build was putting in place (its whole copy, the page it moved
// aside, or what Wine's replace left of it). `alone`, when given, says whether there was neither
// the file nor anything beside it that writers leave. `seen`: what a look through the folder a
// moment ago found there, which spares the reading a look of its own; a page or a copy that came
// since is found by the write's own late check.
pricelist::FileContent readCarefully(const std::wstring& path, bool* alone = nullptr, const Beside* seen = nullptr);
// Whether the file at `path` is still what `read` found, as the write asks right before the
// replace: without a look through the folder unless what was read is a page a killed build left.
bool isAsRead(const std::wstring& path, const pricelist::FileContent& read);

// Whether `name`, found in `folder` (a whole path), is the file that a replace under Wine moves
// the earlier file to for a moment (this program's older versions used it): one of that form that
// is gone within the moment, or one that holds a page of this program, which a replace killed
// half-way left behind. Windows makes no such file, and any other that stays is the user's.
bool isReplaceLeftover(const std::wstring& folder, std::wstring_view name);

// A new file with these bytes at `target` (a whole path), or none at all: a file already there is
// never touched, and the name shows only a whole file (it is written under a temporary name
// first). Temporary copies that killed processes left in that folder are cleared away. Nothing is
// written or removed outside the target's folder when that folder is a link, or is swapped for
// one meanwhile.
pricelist::Created createWhole(const std::wstring& target, const pricelist::Text& bytes, const win::FileCalls& calls);

// Gives the file at `from` the new name `to` (whole paths of one volume) in one step: a file
// already at `to` is never touched, and `to` must lie in the folder its path names, not through a
// link.
pricelist::Created moveWhole(const std::wstring& from, const std::wstring& to, const win::FileCalls& calls);

// Whether the path is a link to another file or folder: a symbolic link, a junction, or (with
// `anyReparsePoint`) any other reparse point; under Wine, which marks none, a path that resolves
// to another place.
bool isLinked(const std::wstring& path, bool anyReparsePoint);

// The copy of `file` in `folder` that this process writes, the attempt-th name it tries: while it
// is written (`whole` false), and once it is whole. Other writes of the program name theirs so too.
std::wstring ownTemporary(const std::wstring& folder, const std::wstring& file, unsigned attempt, bool whole);
// Whether the writer of such a copy is this process or one no longer running: a process of its id
// that started at another time is another.
bool isOwnOrGone(const pricelist::Writer& writer);
// The bytes into the open file, then flushed; false with the error of the call that failed.
bool writeAll(HANDLE h, const pricelist::Text& bytes, DWORD& error, const win::FileCalls& calls);

}  // namespace app
