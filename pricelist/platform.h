// What the program needs of the operating system. app/ implements it with Win32; the tests
// implement it with scripted fakes. Paths and messages are GBK texts.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pricelist/codec.h"
#include "pricelist/text.h"
#include "pricelist/worksheet.h"

namespace pricelist {

// Why a page could not be put in place.
enum class WriteFailure {
  none,
  inUse,         // another program holds the page open (Word does)
  accessDenied,  // read-only page or folder, or the folder's rights forbid writing
  folderMissing, // the folder was deleted or renamed
  folderInTheWay,  // a sub-folder has the page's name
  diskFull,
  linked,        // the page is a link to a file elsewhere, which the program leaves alone
  writtenMeanwhile,  // another program (another instance, say) put a page there at that moment
  changedMeanwhile,  // the page is no longer what was read: it was saved again meanwhile
  other,
};

// What writing the page came to.
struct Written {
  WriteFailure failure = WriteFailure::none;
  // A save in the very moment of the replace: what the replace took off the page's name when
  // that was not what was read, left beside the page under this path (a file name of the
  // program's own) for the build to keep; empty when there was none.
  Text displaced;
};

// The file attributes the listing takes: archive, read-only, system and hidden (Win32's values,
// 39 in all). Sub-folders never.
inline constexpr unsigned listedAttributes = 32 | 1 | 4 | 2;

// What reading a file found.
struct FileContent {
  enum class State {
    missing,     // no such file
    unreadable,  // there, but it could not be read (held open without read sharing, no rights)
    read,
  };
  State state = State::missing;
  Text bytes;  // read: the whole content
  std::uint64_t written = 0;  // read: when it was last written, as the system keeps the time
  // Read: there was no page, and this is the whole new page of a build that was killed while it
  // replaced the page, found beside it; it holds the texts that build carried.
  bool leftByAKilledBuild = false;

  bool operator==(const FileContent&) const = default;
};

// The answer to a question with three buttons. Cancel is also what Esc and the close box give.
enum class Answer { yes, no, cancel };

// What making a new file came to.
enum class Created { made, exists, failed };

// What making a folder came to.
enum class FolderMade {
  made,      // the build made it now
  existed,   // a folder of that name was there
  linked,    // there is one, but it is a link, a junction or another reparse point: not used
  notAFolder,  // a file of that name is in the way
  failed,
};

// A piece of a file of a folder: up to `size` bytes from `offset` on.
struct PieceOfFile {
  std::u16string_view name;
  std::uint64_t offset;
  std::size_t size;
};

struct LocalTime {
  int year, month, day, hour, minute, second;
};

// The conversions of text are a part of it, and all that reading an earlier page needs of it.
struct Platform : TextCodec {

  // The names (no folder part) of the files the search pattern matches, sub-folders excluded,
  // in the order Explorer shows them sorted by name. `attributeFilter` is the union of the file
  // attributes that may be listed.
  virtual std::vector<std::u16string> listFiles(const Text& pattern, unsigned attributeFilter) = 0;
  // The folder dialog, with `startFolder` ready to be chosen by OK alone when that names an
  // existing folder, else where the dialog opens by itself; nothing when cancelled or failed.
  virtual std::optional<Text> pickFolder(const Text& title, const Text& startFolder) = 0;
  virtual bool folderExists(const Text& path) = 0;
  // The page; when there is none, the whole page a killed build left beside it, if any.
  virtual FileContent readFile(const Text& path) = 0;
  // Whether the file is still what `read`, a reading of it that found content, found: asked
  // again before what was read is copied and replaced.
  virtual bool isAsRead(const Text& path, const FileContent& read) { return readFile(path) == read; }
  // Replaces the file's content whole, or leaves it exactly as it was. Only while the file is
  // still what `read` found (a file read is checked right before the replace): changedMeanwhile
  // otherwise. Whatever the replace takes off the name is compared with what was read, and left
  // for the build to keep when it is not that (Written::displaced).
  virtual Written writeFile(const Text& path, const Text& bytes, const FileContent& read) = 0;
  // Reads the pieces of files of `folder` (a folder field's text, ending in a backslash) and
  // hands each to `take` with its place among `pieces`, one at a time, in any order, before it
  // returns. A piece has fewer bytes where its file ends, and none where the file cannot be read
  // or its content is not on this computer (a file kept in the cloud, which reading would
  // download). Read without keeping any other program from the files, side by side where that
  // is quicker.
  virtual void readPieces(const Text& folder, const std::vector<PieceOfFile>& pieces,
                          const std::function<void(std::size_t, std::string_view)>& take) {
    (void)folder;
    for (std::size_t i = 0; i < pieces.size(); ++i) take(i, {});
  }
  // A new file with these bytes, or none at all; a file already there is never touched, and the
  // name shows only a whole file.
  virtual Created createFile(const Text& path, const Text& bytes) = 0;
  // Gives the file `from` the new name `to` in one step, in the same volume; a file already at
  // `to` is never touched.
  virtual Created renameFile(const Text& from, const Text& to) = 0;
  // Removes what the write left beside the page (Written::displaced) once it holds nothing to keep.
  virtual void discardDisplaced(const Text& path) = 0;
  // Removes a folder the build made, when it is empty.
  virtual void discardFolder(const Text& path) = 0;
  virtual FolderMade makeFolder(const Text& path) = 0;
  virtual LocalTime localTime() = 0;
  // Lets the time go by, for another program to finish what it is doing.
  virtual void pause(unsigned milliseconds) = 0;

  // The keyboard focus into the field's box, for the user to mend what a message then names.
  virtual void focus(Field f) = 0;
  virtual void message(const Text& text) = 0;  // OK only
  virtual bool ask(const Text& text) = 0;      // Yes and No; true for Yes
  // OK and Cancel, OK the default; true for OK. Esc and the close box give Cancel.
  virtual bool askOkCancel(const Text& text) = 0;
  virtual Answer askYesNoCancel(const Text& text) = 0;  // Yes the default
  // False when the shell could not open it.
  virtual bool openFolder(const Text& path) = 0;
  // False when the clipboard could not be had (another program holds it open).
  virtual bool setClipboard(const Text& text) = 0;
};

}  // namespace pricelist
