// Reading a price list page that may have passed through a word processor, from its bytes: the
// rows of its tables, where each cell stands, the text a reader sees in it and the pictures it
// shows.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pricelist/codec.h"
#include "pricelist/earlier/characters.h"
#include "pricelist/earlier/gathered.h"
#include "pricelist/earlier/look.h"
#include "pricelist/text.h"

namespace pricelist {

// What stands between two lines of a text in the new page's form.
inline constexpr std::string_view lineBreak = "<br />";
// The lines of a text in that form.
std::vector<Text> lines(std::string_view text);

struct TableCell {
  // What a reader sees, as plain text, in the form the new page writes a text: lines joined by
  // "<br />", runs of spaces as one, blank lines and spaces at either end left out; &nbsp; stays
  // "&nbsp;" but counts as space at the ends. Two texts are the same when their forms are.
  Text text;
  std::vector<std::u16string> sources;  // the image sources, references resolved
  ShownSize size;                       // the size its first picture is shown at
  // The same text with its look, where some of it looks otherwise than plain text: bold,
  // italics, underline, colour, size, background, a link.
  std::vector<TextPiece> pieces;
  std::size_t begin = 0, end = 0;       // its content, in the bytes read
  // Where it stands in its table's grid: its first column, and the columns and rows it spans (0
  // rows: to the table's end).
  std::size_t column = 0, columns = 1, rows = 1;
  bool irregular = false;               // holds a table of its own
  bool formatted = false;               // bold, italics, colours, fonts: what plain text loses
  bool faced = false;                   // its markup names a face, which its plain text may have
  bool unshown = false;                 // struck through, raised or lowered: looks not carried
  bool operator==(const TableCell&) const = default;
};

struct TableRow {
  std::vector<TableCell> cells;
  bool covered = false;  // a cell of a row above reaches into it
  std::vector<std::size_t> coveredColumns;  // the columns of its grid such cells take
  bool nested = false;   // of a table inside a cell
  std::size_t table = 0;  // which of the page's outermost tables holds it, from 0
  bool operator==(const TableRow&) const = default;
};

struct PageText {
  std::vector<TableRow> rows;  // the rows of every table, inner tables' rows too, in the order they begin
  // The body's text outside its tables, read as a cell's: outside[i] stands before outermost
  // table i, the last one after the last table.
  std::vector<Text> outside;
  // The same as paragraphs with their looks and pictures, Word's and WPS's marks of list items
  // left out.
  std::vector<std::vector<Paragraph>> paragraphs;
  Look common;  // the size and face the page's style sheet gives most of its text
  // The bytes read, which the cells' places count in: the page's own, or the page converted to GBK.
  ReadableBytes read;
};

// Takes a page's rows one by one as they are read, instead of all of them at the end.
class RowSink {
 public:
  virtual ~RowSink() = default;
  // The next row, in the order the rows begin. It lives only as long as the call: what the sink
  // moves out of it is its own.
  virtual void take(TableRow& row) = 0;
};

// The page read from its bytes (characters.h says how), nothing when it declares a character set
// this program cannot read, whose name then goes to `unreadable`. With a sink, each row goes to
// it as soon as it and the rows begun before it are read, and the rows of what it gives stay
// empty: the page's rows never stand in memory all at once.
std::optional<PageText> readEarlierPage(std::string_view bytes, TextCodec& codec, std::string* unreadable,
                                        RowSink* rows = nullptr);
// A page of GBK bytes, as the program writes it: its templates, its code text.
PageText readGbkPage(std::string_view bytes, TextCodec& codec);
// Bytes read as they are given, without a look at what they declare.
PageText readBytes(ReadableBytes bytes, TextCodec& codec);

}  // namespace pricelist
