#include "pricelist/earlier/shape.h"

#include "pricelist/earlier/earlier_page.h"
#include "pricelist/earlier/html.h"
#include "pricelist/page.h"

namespace pricelist {
namespace {

using enum Field;
using html::Token;

// A cell of markup: its content, and where a cell added behind it would go.
struct CellSpan {
  std::size_t start, begin, end, after;  // start: its start tag
};

// The cells of the last row that `markup` opens, and the pictures in them.
struct RowMarkup {
  std::vector<CellSpan> cells;
  std::size_t rowBegin = std::string_view::npos;  // the last <tr>
  std::size_t tableBegin = std::string_view::npos;  // the last <table>
  std::size_t pictures = 0;
  std::optional<std::size_t> pictureCell;
  std::size_t pictureEnd = 0;
  std::string_view source;  // as written
};

RowMarkup rowMarkup(std::string_view markup) {
  RowMarkup m;
  constexpr std::size_t none = std::string_view::npos;
  std::size_t open = none, start = 0;  // the open cell's content and start tag
  auto close = [&](std::size_t at, std::size_t after) {
    if (open != none) m.cells.push_back({start, open, at, after});
    open = none;
  };
  html::Tokenizer tokens(markup);
  while (const Token* token = tokens.next()) {
    const Token& t = *token;
    bool tag = t.kind == Token::startTag || t.kind == Token::endTag;
    if (tag && (t.is("td") || t.is("th"))) {
      close(t.begin, t.kind == Token::endTag ? t.end : t.begin);
      if (t.kind == Token::startTag) {
        open = t.end;
        start = t.begin;
      }
    } else if (tag && (t.is("tr") || t.is("table"))) {
      close(t.begin, t.begin);
      if (t.kind == Token::startTag && t.is("tr")) {
        m.cells.clear();
        m.rowBegin = t.begin;
      }
      if (t.kind == Token::startTag && t.is("table")) m.tableBegin = t.begin;
    } else if (t.kind == Token::startTag && t.is("img")) {
      ++m.pictures;
      if (open != none) m.pictureCell = m.cells.size();
      m.pictureEnd = t.end;
      if (const html::Attribute* src = t.attribute("src")) m.source = src->value;
    }
  }
  close(markup.size(), markup.size());
  return m;
}

}  // namespace

std::optional<RowShape> rowShape(const WorkSheet& sheet) {
  std::string_view head = rowHeadBeforeName(sheet);
  Text sample = Text(head) + "x" + sheet.read(widthAttributeText) + "1";
  std::size_t tailAt = sample.size();
  sample += sheet.read(rowTailTemplate);
  RowMarkup m = rowMarkup(sample);
  // A value reads as "x" only when it is written so: no reference stands for nothing.
  if (m.pictures != 1 || !m.pictureCell || m.source != "x" || m.pictureEnd < tailAt) return std::nullopt;
  RowShape shape;
  shape.picture = *m.pictureCell;
  shape.cells = m.cells.size();
  shape.pictureEnd = m.pictureEnd - tailAt;
  auto place = [&](std::size_t at) -> std::optional<TemplatePlace> {
    if (at <= head.size()) return TemplatePlace{true, at};
    if (at >= tailAt) return TemplatePlace{false, at - tailAt};
    return std::nullopt;
  };
  for (std::size_t i = 0; i < m.cells.size(); ++i) {
    auto [start, begin, end, after] = m.cells[i];
    if (i == 0) {
      std::optional<TemplatePlace> first = place(start);
      if (!first) return std::nullopt;
      shape.first = *first;
    }
    std::optional<TemplatePlace> behind = place(after);
    if (!behind) return std::nullopt;
    shape.after.push_back(*behind);
    if (i == shape.picture) continue;
    if (end <= head.size())
      shape.texts.push_back({true, begin, end, i});
    else if (begin >= tailAt)
      shape.texts.push_back({false, begin - tailAt, end - tailAt, i});
    else
      return std::nullopt;
  }
  return shape;
}

HeaderShape headerShape(const WorkSheet& sheet, const RowShape& shape, TextCodec& codec) {
  const Text& header = sheet.read(headerTemplate);
  RowMarkup m = rowMarkup(header);
  std::vector<TableRow> rows = readGbkPage(header, codec).rows;
  HeaderShape h;
  if (m.rowBegin == std::string_view::npos || m.tableBegin == std::string_view::npos || m.tableBegin > m.rowBegin ||
      rows.empty() || rows.back().cells.size() != shape.cells || m.cells.size() != shape.cells || m.pictures)
    return h;
  h.found = true;
  for (const TableCell& c : rows.back().cells) h.names.push_back(c.text);
  for (const CellSpan& c : m.cells) {
    h.after.push_back(c.after);
    h.contents.emplace_back(c.begin, c.end);
  }
  h.first = m.cells[0].start;
  h.rowBegin = m.rowBegin;
  h.tableBegin = m.tableBegin;
  html::Tokenizer footer(sheet.read(footerTemplate));
  while (const Token* t = footer.next())
    if (t->kind == Token::endTag && t->is("table")) {
      h.footerTableEnd = t->end;
      break;
    }
  return h;
}

}  // namespace pricelist
