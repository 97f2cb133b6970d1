// The seller's filled-in page read as the list it shows, for drawing it anew as pictures: the
// texts above the table, the header row, each row in the seller's order with its cells' texts
// (bold and colour where the seller set them) and the pictures it shows, and the texts below.
// Reading asks the seller nothing, copies nothing and writes nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pricelist/codec.h"
#include "pricelist/text.h"

namespace pricelist {

// A piece of text in one look. Line breaks stand in it as LF.
struct TextRun {
  std::u16string text;
  bool bold = false;
  std::optional<std::uint32_t> colour;  // 0xRRGGBB, where the seller set one
  bool operator==(const TextRun&) const = default;
};
using Runs = std::vector<TextRun>;

// The plain text of runs, their looks left out.
std::u16string plainText(const Runs& runs);

// A picture a cell shows.
struct ListPicture {
  // A file of the page's own folder, by its name; otherwise `name` is the source as the page
  // holds it decoded: a path elsewhere (relative to the page, or whole), or a web address.
  bool inFolder = false;
  std::u16string name;
  bool operator==(const ListPicture&) const = default;
};

struct ListCell {
  Runs runs;  // as a reader sees it: spaces run together, lines trimmed, blank lines at the ends left out
  std::vector<ListPicture> pictures;
  unsigned columns = 1;  // the columns it spans
  bool operator==(const ListCell&) const = default;
};

struct ListRow {
  std::vector<ListCell> cells;
  // A row without a picture whose text stands in one cell (夏季新款): a heading across the table.
  bool heading = false;
  bool operator==(const ListRow&) const = default;
};

struct ListReading {
  Runs above;                     // the body's text before the list's table
  std::optional<ListRow> header;  // its first row, when that shows no picture
  std::vector<ListRow> rows;      // the rest, in the page's order; rows without any text or picture left out
  Runs below;                     // the body's text after it
  std::size_t pictureRows = 0;    // rows that show a picture
  bool operator==(const ListReading&) const = default;
};

// The list of the page's bytes, in `folder` (the page's folder as the system spells it). The list's
// table is the first table that shows a picture in a row of its own; the text of other tables goes
// with the text above or below, a line for each row. Nothing when the page declares a character
// set this program cannot read, whose name then goes to `unreadable`.
std::optional<ListReading> readList(std::string_view bytes, TextCodec& codec, std::u16string_view folder,
                                    std::string* unreadable = nullptr);

}  // namespace pricelist
