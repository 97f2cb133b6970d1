// What the program needs of the operating system. app/ implements it with Win32; the tests
// implement it with scripted fakes. Paths and messages are GBK texts.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pricelist {

using Text = std::string;

// Why a page could not be put in place.
enum class WriteFailure {
  none,
  inUse,         // another program holds the page open (Word does)
  accessDenied,  // read-only page or folder, or the folder's rights forbid writing
  folderMissing, // the folder was deleted or renamed
  diskFull,
  other,
};

// The answer to a question with three buttons. Cancel is also what Esc and the close box give.
enum class Answer { yes, no, cancel };

// What making a new file came to.
enum class Created { made, exists, failed };

struct LocalTime {
  int year, month, day, hour, minute, second;
};

struct Platform {
  virtual ~Platform() = default;

  // The names (no folder part) of the files the search pattern matches, sub-folders excluded,
  // in the order Explorer shows them sorted by name. `attributeFilter` is the union of the file
  // attributes that may be listed.
  virtual std::vector<std::u16string> listFiles(const Text& pattern, unsigned attributeFilter) = 0;
  // The GBK bytes of a name; `lossless` is false when GBK lacks one of its characters.
  virtual Text toGbk(std::u16string_view name, bool& lossless) = 0;

  // The characters of GBK bytes, as code page 936 reads them.
  virtual std::u16string fromGbk(std::string_view bytes) = 0;

  // The folder dialog; nothing when cancelled or failed.
  virtual std::optional<Text> pickFolder(const Text& title) = 0;
  virtual bool folderExists(const Text& path) = 0;
  // The whole content of a file; nothing when there is no such file.
  virtual std::optional<Text> readFile(const Text& path) = 0;
  // Replaces the file's content whole, or leaves it exactly as it was.
  virtual WriteFailure writeFile(const Text& path, const Text& bytes) = 0;
  // A new file with these bytes, or none at all; a file already there is never touched.
  virtual Created createFile(const Text& path, const Text& bytes) = 0;
  // Whether the folder is there afterwards, made now or before.
  virtual bool makeFolder(const Text& path) = 0;
  virtual LocalTime localTime() = 0;

  virtual void message(const Text& text) = 0;  // OK only
  virtual bool ask(const Text& text) = 0;      // Yes and No; true for Yes
  virtual Answer askYesNoCancel(const Text& text) = 0;  // Yes the default
  virtual void openFolder(const Text& path) = 0;
  virtual void setClipboard(const Text& text) = 0;
};

}  // namespace pricelist
