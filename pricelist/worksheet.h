// The work sheet: every value the program holds, in the named elements of the main window.
// The window's controls only show it (app/). Texts are GBK byte strings with CR LF line breaks.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pricelist {

using Text = std::string;

// The twelve fields, in the order of the design's field table.
enum class Field : unsigned char {
  编辑框_目录名称,   // folder field
  编辑框10,          // image width
  编辑框1,           // placeholder list
  编辑框_目录名称1,  // prefix field
  编辑框3,           // code text
  编辑框4,           // row buffer
  编辑框5,           // last row
  编辑框6,           // header template
  编辑框7,           // row head template
  编辑框9,           // width attribute text
  编辑框8,           // row tail template
  编辑框2,           // footer template
};
inline constexpr std::size_t fieldCount = 12;

enum class Caption : unsigned char {
  标签1,  // line-count caption
  标签2,  // file-count caption
  标签3,  // echo caption
};
inline constexpr std::size_t captionCount = 3;

enum class Table : unsigned char {
  超级列表框1,  // address table
  超级列表框2,  // file table
  超级列表框3,  // pairing table
};
inline constexpr std::size_t tableCount = 3;

// Role names, where they read better than the design's names.
namespace role {
inline constexpr Field folderField = Field::编辑框_目录名称;
inline constexpr Field imageWidth = Field::编辑框10;
inline constexpr Field placeholderList = Field::编辑框1;
inline constexpr Field prefixField = Field::编辑框_目录名称1;
inline constexpr Field codeText = Field::编辑框3;
inline constexpr Field rowBuffer = Field::编辑框4;
inline constexpr Field lastRow = Field::编辑框5;
inline constexpr Field headerTemplate = Field::编辑框6;
inline constexpr Field rowHeadTemplate = Field::编辑框7;
inline constexpr Field widthAttributeText = Field::编辑框9;
inline constexpr Field rowTailTemplate = Field::编辑框8;
inline constexpr Field footerTemplate = Field::编辑框2;
inline constexpr Caption lineCountCaption = Caption::标签1;
inline constexpr Caption fileCountCaption = Caption::标签2;
inline constexpr Caption echoCaption = Caption::标签3;
inline constexpr Table addressTable = Table::超级列表框1;
inline constexpr Table fileTable = Table::超级列表框2;
inline constexpr Table pairingTable = Table::超级列表框3;
}  // namespace role

struct ColumnDefinition {
  const char* title;
  int width;  // 96-DPI pixels
};

struct FieldDefinition {
  Field id;
  const char* name;  // the design's name, GBK
  bool multiLine;
  const char* initialText;
};

struct TableDefinition {
  Table id;
  const char* name;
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

  // Fields. Every write and append runs the field's reaction once, inside the call.
  const Text& read(Field f) const { return fields_[index(f)].text; }
  void write(Field f, Text text);
  void append(Field f, std::string_view text);
  void setMultiLine(Field f) { fields_[index(f)].multiLine = true; }
  bool multiLine(Field f) const { return fields_[index(f)].multiLine; }
  // Number of CR LF pieces of the field's text, kept up to date by write and append.
  std::size_t pieceCount(Field f) const;
  void onChange(Field f, Reaction reaction) { fields_[index(f)].reaction = std::move(reaction); }

  // Captions raise nothing.
  void writeCaption(Caption c, Text text);
  const Text& caption(Caption c) const { return captions_[static_cast<std::size_t>(c)]; }

  // Tables raise nothing. A cell of a row or column the table lacks reads as the empty text.
  void deleteAllRows(Table t);
  std::size_t rowCount(Table t) const;
  std::size_t columnCount(Table t) const;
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
    std::size_t crlfCount = 0;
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
