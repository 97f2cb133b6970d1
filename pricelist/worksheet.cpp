#include "pricelist/worksheet.h"

#include <algorithm>
#include <utility>

#include "pricelist/gbk_literals.h"
#include "pricelist/text.h"

namespace pricelist {
namespace {

using namespace literals;

// The page's header up to and including the header row; its DOCTYPE and namespace are those of
// XHTML 1.0 Transitional.
constexpr GbkView headerTemplate{
    u8"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
    u8"\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\r\n"
    u8"<html xmlns=\"http://www.w3.org/1999/xhtml\">\r\n"
    u8"<head>\r\n"
    u8"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\" />\r\n"
    u8"<title>价目表</title>\r\n"
    u8"</head>\r\n"
    u8"\r\n"
    u8"<body>\r\n"
    u8" \r\n"
    u8"<table width=\"563\" height=\"146\" border=\"1\">\r\n"
    u8"  <tr>\r\n"
    u8"    <td width=\"42\" height=\"34\">序号</td>\r\n"
    u8"    <td width=\"93\">图片</td>\r\n"
    u8"    <td width=\"178\">名称</td>\r\n"
    u8"    <td width=\"222\">价格</td>\r\n"
    u8"  </tr>"_gbk};

// A row is: row head, placeholder number and "_", width attribute text, width, row tail.
constexpr GbkView rowHeadTemplate{
    u8"  <tr>\r\n"
    u8"    <td height=\"104\">&nbsp;</td>\r\n"
    u8"    <td><img src=\"方形图片标注"_gbk};
constexpr GbkView widthAttributeText{"\" width=\""};
constexpr GbkView rowTailTemplate{
    "\"  /></td>\r\n"
    "    <td>&nbsp;</td>\r\n"
    "    <td>&nbsp;</td>\r\n"
    "  </tr>"};
constexpr GbkView footerTemplate{"</table>\r\n</body>\r\n</html>"};
constexpr GbkView sampleRow{
    u8"  <tr>\r\n"
    u8"    <td height=\"104\">&nbsp;</td>\r\n"
    u8"    <td><img src=\"方形图片标注\" width=\"100\" height=\"100\" /></td>\r\n"
    u8"    <td>&nbsp;</td>\r\n"
    u8"    <td>&nbsp;</td>\r\n"
    u8"  </tr>"_gbk};

const FieldDefinition fieldDefinitions[fieldCount] = {
    {Field::folderField, false, {}},
    {Field::imageWidth, false, GbkView{"100"}},
    {Field::placeholderList, true, {}},
    {Field::prefixField, false, {}},
    {Field::codeText, true, {}},
    {Field::rowBuffer, true, {}},
    {Field::lastRow, true, sampleRow},
    {Field::headerTemplate, true, headerTemplate},
    {Field::rowHeadTemplate, true, rowHeadTemplate},
    {Field::widthAttributeText, false, widthAttributeText},
    {Field::rowTailTemplate, true, rowTailTemplate},
    {Field::footerTemplate, true, footerTemplate},
};

// The columns' titles. (Made here rather than in the table below: clang 14 crashes on the table's
// dynamic initialisation when a conversion is made inside it.)
constexpr GbkView addressTitle{u8"图片在淘宝相册中的地址"_gbk};
constexpr GbkView localNameTitle{u8"图片在本地的名称"_gbk};
constexpr GbkView withExtensionTitle{u8"带后缀名"_gbk};

const TableDefinition tableDefinitions[tableCount] = {
    {Table::addressTable, {{addressTitle, 200}}},
    {Table::fileTable, {{localNameTitle, 0}, {withExtensionTitle, 210}}},
    {Table::pairingTable, {{addressTitle, 150}, {localNameTitle, 200}}},
};

const Text emptyText;

}  // namespace

const FieldDefinition& fieldDefinition(Field f) { return fieldDefinitions[static_cast<std::size_t>(f)]; }
const TableDefinition& tableDefinition(Table t) { return tableDefinitions[static_cast<std::size_t>(t)]; }

bool Changes::any() const {
  auto set = [](const auto& flags) { return std::find(flags.begin(), flags.end(), true) != flags.end(); };
  return set(fields) || set(captions) || set(tables);
}

WorkSheet::WorkSheet() {
  for (const FieldDefinition& definition : fieldDefinitions) {
    FieldState& field = fields_[index(definition.id)];
    field.text = Text(definition.initialText.bytes());
    field.multiLine = definition.multiLine;
  }
  for (const TableDefinition& definition : tableDefinitions) table(definition.id).columns = definition.columns.size();
}

void WorkSheet::write(Field f, const Text& text) {
  FieldState& field = fields_[index(f)];
  field.text = text;
  field.crlfCount = field.counted = 0;
  changed(f);
}

void WorkSheet::write(Field f, Text&& text) {
  FieldState& field = fields_[index(f)];
  field.text = std::move(text);
  field.crlfCount = field.counted = 0;
  changed(f);
}

void WorkSheet::append(Field f, std::string_view text) {
  fields_[index(f)].text.append(text);
  changed(f);
}

void WorkSheet::writeFromControl(Field f, Text text) {
  write(f, std::move(text));
  changes_.fields[index(f)] = false;
}

void WorkSheet::changed(Field f) {
  changes_.fields[index(f)] = true;
  if (fields_[index(f)].reaction) fields_[index(f)].reaction();
}

std::size_t WorkSheet::pieceCount(Field f) const {
  const FieldState& field = fields_[index(f)];
  if (field.counted < field.text.size()) {
    // From the last byte counted: a CR there and an LF appended after it make a CR LF too.
    std::size_t from = field.counted > 0 ? field.counted - 1 : 0;
    field.crlfCount += countCrLf(std::string_view(field.text).substr(from));
    field.counted = field.text.size();
  }
  return crlfPieceCount(field.text, field.crlfCount);
}

void WorkSheet::writeCaption(Caption c, Text text) {
  captions_[static_cast<std::size_t>(c)] = std::move(text);
  changes_.captions[static_cast<std::size_t>(c)] = true;
}

void WorkSheet::writeCaption(Caption c, std::initializer_list<std::string_view> pieces) {
  Text& caption = captions_[static_cast<std::size_t>(c)];
  caption.clear();
  for (std::string_view piece : pieces) caption.append(piece);
  changes_.captions[static_cast<std::size_t>(c)] = true;
}

void WorkSheet::deleteAllRows(Table t) {
  table(t).cells.clear();
  changes_.tables[static_cast<std::size_t>(t)] = true;
}

std::size_t WorkSheet::rowCount(Table t) const { return table(t).cells.size() / table(t).columns; }


std::size_t WorkSheet::insertRow(Table t, std::optional<std::size_t> at, Text first) {
  TableState& state = table(t);
  std::size_t rows = rowCount(t);
  std::size_t row = std::min(at.value_or(rows), rows);
  auto place = state.cells.begin() + static_cast<std::ptrdiff_t>(row * state.columns);
  place = state.cells.insert(place, state.columns, Text());
  *place = std::move(first);
  changes_.tables[static_cast<std::size_t>(t)] = true;
  return row;
}

const Text& WorkSheet::cell(Table t, std::size_t row, std::size_t column) const {
  const TableState& state = table(t);
  if (column >= state.columns || row >= rowCount(t)) return emptyText;
  return state.cells[row * state.columns + column];
}

void WorkSheet::writeCell(Table t, std::size_t row, std::size_t column, Text text) {
  TableState& state = table(t);
  // Writing a cell of a missing row or column has nowhere to go; no caller does it.
  if (column >= state.columns || row >= rowCount(t)) return;
  state.cells[row * state.columns + column] = std::move(text);
  changes_.tables[static_cast<std::size_t>(t)] = true;
}

Changes WorkSheet::takeChanges() { return std::exchange(changes_, Changes{}); }

}  // namespace pricelist
