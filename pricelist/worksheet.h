// The work sheet: every value the program holds, in the named elements of the main window.
// The window's controls only show it (app/). Texts are GBK byte strings with CR LF line breaks.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pricelist/gbk_text.h"
#include "pricelist/text.h"

namespace pricelist {

// The twelve fields. The window shows each in a box of its own (app/controls.cpp names the boxes);
// the order is the one they are listed in, first the three the user fills in.
enum class Field : unsigned char {
  folderField,
  imageWidth,
  placeholderList,
  prefixField,
  codeText,
  rowBuffer,
  lastRow,
  headerTemplate,
  rowHeadTemplate,
  widthAttributeText,
  rowTailTemplate,
  footerTemplate,
};
inline constexpr std::size_t fieldCount = 12;

enum class Caption : unsigned char {
  lineCountCaption,
  fileCountCaption,
  echoCaption,
};
inline constexpr std::size_t captionCount = 3;

enum class Table : unsigned char {
  addressTable,
  fileTable,
  pairingTable,
};
inline constexpr std::size_t tableCount = 3;

struct ColumnDefinition {
  GbkView title;
  int width;  // 96-DPI pixels
};

struct FieldDefinition {
  Field id;
  bool multiLine;
  GbkView initialText;  // the templates' are pieces of the page
};

struct TableDefinition {
  Table id;
  std::vector<ColumnDefinition> columns;
};

const FieldDefinition& fieldDefinition(Field f);
const TableDefinition& tableDefinition(Table t);

// Which elements changed since the view last looked; the window clears what it has shown.
struct Changes {
  std::array<bool, fieldCount> fields{};
  std::array<bool, captionCount> captions{};
  std::array<bool, tableCount> tables{};
  bool any() const;
};

class WorkSheet {
 public:
  using Reaction = std::function<void()>;

  WorkSheet();  // initial texts, empty captions, tables without rows; raises nothing

  // Fields. Every write and append runs the field's reaction once, inside the call. A text
  // written as a copy goes into the room the field's text had; one handed over is taken as it is.
  const Text& read(Field f) const { return fields_[index(f)].text; }
  void write(Field f, const Text& text);
  void write(Field f, Text&& text);
  void append(Field f, std::string_view text);
  // Room for a text of that many bytes, so that appends up to it do not move the text; it
  // changes nothing else, and raises nothing.
  void reserve(Field f, std::size_t bytes) { fields_[index(f)].text.reserve(bytes); }
  void setMultiLine(Field f) { fields_[index(f)].multiLine = true; }
  bool multiLine(Field f) const { return fields_[index(f)].multiLine; }
  // Number of CR LF pieces of the field's text. Only what was appended since it was last asked
  // is looked through again.
  std::size_t pieceCount(Field f) const;
  void onChange(Field f, Reaction reaction) { fields_[index(f)].reaction = std::move(reaction); }

  // Captions raise nothing. The pieces, joined, go into the room the caption had: a reaction
  // that runs on every append makes no text of its own.
  void writeCaption(Caption c, Text text);
  void writeCaption(Caption c, std::initializer_list<std::string_view> pieces);
  const Text& caption(Caption c) const { return captions_[static_cast<std::size_t>(c)]; }

  // Tables raise nothing. A cell of a row or column the table lacks reads as the empty text.
  void deleteAllRows(Table t);
  std::size_t rowCount(Table t) const;
  // Room for that many rows in all, so that inserting up to them does not move the table; it
  // changes nothing else.
  void reserveRows(Table t, std::size_t rows) { table(t).cells.reserve(rows * table(t).columns); }
  // Appends when `at` is absent or equals the row count; otherwise inserts at that place.
  std::size_t insertRow(Table t, std::optional<std::size_t> at = std::nullopt, Text first = {});
  const Text& cell(Table t, std::size_t row, std::size_t column) const;
  void writeCell(Table t, std::size_t row, std::size_t column, Text text);

  // For the view: what changed since the last take, cleared by taking it.
  Changes takeChanges();
  // A user's edit already shows in its control: write it without marking the control stale.
  void writeFromControl(Field f, Text text);

 private:
  struct FieldState {
    Text text;
    bool multiLine = false;
    // The CR LF pairs that end within the first `counted` bytes of the text. Counted only when
    // the piece count is asked for, which only the line count does: the rows and pages the build
    // writes into the other fields are never walked for it.
    mutable std::size_t crlfCount = 0;
    mutable std::size_t counted = 0;
    Reaction reaction;
  };
  struct TableState {
    std::size_t columns = 0;
    std::vector<Text> cells;  // row-major
  };
  static std::size_t index(Field f) { return static_cast<std::size_t>(f); }
  TableState& table(Table t) { return tables_[static_cast<std::size_t>(t)]; }
  const TableState& table(Table t) const { return tables_[static_cast<std::size_t>(t)]; }
  void changed(Field f);

  std::array<FieldState, fieldCount> fields_;
  std::array<Text, captionCount> captions_;
  std::array<TableState, tableCount> tables_;
  Changes changes_;
};

}  // namespace pricelist
