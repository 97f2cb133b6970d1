// Reading a price list page that may have passed through a word processor: its characters, the
// rows of its tables, and the file each picture of a row shows.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pricelist/codec.h"
#include "pricelist/text.h"

namespace pricelist {

// The page's characters, in the character set its byte-order mark or its <meta> declares; with
// neither, UTF-8 when the bytes are valid UTF-8 and GBK otherwise. Nothing when it declares a
// character set this program cannot read, whose name then goes to `unreadable`.
std::optional<std::u32string> decodePage(std::string_view bytes, TextCodec& codec, std::string* unreadable);

struct TableCell {
  // What a reader sees, as plain text: lines joined by LF, runs of spaces as one, blank lines
  // and spaces at either end left out; &nbsp; stays U+00A0 but counts as space at the ends.
  std::u16string text;
  std::vector<std::u32string> sources;  // the image sources, references resolved
  bool irregular = false;               // spans columns or rows, or holds a table of its own
  bool formatted = false;               // bold, italics, colours, fonts: what plain text loses
  bool operator==(const TableCell&) const = default;
};

struct TableRow {
  std::vector<TableCell> cells;
  bool covered = false;  // a cell of a row above reaches into it
  bool nested = false;   // of a table inside a cell
  std::size_t table = 0;  // which of the page's outermost tables holds it, from 0
  bool operator==(const TableRow&) const = default;
};

// The rows of every table of the page, inner tables' rows too, in the order they begin.
std::vector<TableRow> tableRows(std::u32string_view page);

struct PageText {
  std::vector<TableRow> rows;  // as tableRows gives them
  // The body's text outside its tables, read as a cell's: outside[i] stands before outermost
  // table i, the last one after the last table.
  std::vector<std::u16string> outside;
};
PageText readPage(std::u32string_view page);
// The page's bytes read as decodePage decodes them and readPage reads the characters; nothing
// when decodePage gives nothing.
std::optional<PageText> readEarlierPage(std::string_view bytes, TextCodec& codec, std::string* unreadable);

// Takes a page's rows one by one as they are read, instead of all of them at the end.
class RowSink {
 public:
  virtual ~RowSink() = default;
  // The next row, in the order the rows begin. It lives only as long as the call: what the sink
  // moves out of it is its own.
  virtual void take(TableRow& row) = 0;
  // The rows taken so far are void: the page is read once more from its start.
  virtual void restart() = 0;
};
// The same, each row handed to `rows` as soon as it and the rows begun before it are read; the
// rows of what it gives stay empty.
std::optional<PageText> readEarlierPage(std::string_view bytes, TextCodec& codec, std::string* unreadable, RowSink& rows);

// Where an image source points, relative to the page in `folder`.
struct SourceTarget {
  enum Kind { file, elsewhere } kind = elsewhere;
  std::u16string name;  // a file of the page's folder; for elsewhere, the source as decoded
};
// Undoes what the program and word processors write into an image source: character references,
// percent-encoding (UTF-8, or GBK when that is not valid UTF-8), a file: URL, backslashes, "./",
// and a folder part that is the page's own folder.
SourceTarget sourceTarget(std::u32string_view source, std::u16string_view folder, TextCodec& codec);
// The same, for a source in UTF-16.
SourceTarget sourceTarget(std::u16string source, std::u16string_view folder, TextCodec& codec);

}  // namespace pricelist
