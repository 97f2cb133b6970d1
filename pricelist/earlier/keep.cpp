#include "pricelist/earlier/keep.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "pricelist/earlier/characters.h"
#include "pricelist/earlier/earlier_page.h"
#include "pricelist/earlier/html.h"
#include "pricelist/earlier/sources.h"
#include "pricelist/names.h"
#include "pricelist/page.h"
#include "pricelist/text.h"

namespace pricelist {
namespace {

using enum Field;
using enum Caption;
using enum Table;
using html::Token;

// Where a text cell of a generated row stands in one of the row's two templates.
struct TextCellPlace {
  bool inHead;             // the row head template, else the row tail template
  std::size_t begin, end;  // the cell's content, in bytes of that template
  std::size_t column;      // among the row's cells
};

// A place in one of the row's two templates.
struct TemplatePlace {
  bool inHead;
  std::size_t at;
};

// What a row of the page looks like, as the templates make it.
struct RowShape {
  std::size_t cells = 0;
  std::size_t picture = 0;            // the cell that shows the picture
  std::vector<TextCellPlace> texts;  // the other cells, in order
  std::vector<TemplatePlace> after;  // per cell: where a cell added behind it goes
  TemplatePlace first{true, 0};       // where a cell added before all goes
  std::size_t pictureEnd = 0;        // in the tail: right after the picture
};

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

// The cells of a row made from the templates: nothing when they do not make one row with one
// picture whose source is the name, and text cells that lie wholly in one template.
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

// The header row the header template ends with: its cells' names and places.
struct HeaderShape {
  std::vector<Text> names;  // one per cell of a row, or none
  std::vector<std::size_t> after;     // per cell: where a cell added behind it goes
  std::size_t first = 0;              // where a cell added before all goes
  std::size_t rowBegin = 0, tableBegin = 0;
  std::optional<std::size_t> footerTableEnd;  // in the footer template: behind the table
  bool found = false;
};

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
  for (const CellSpan& c : m.cells) h.after.push_back(c.after);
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

// A column the seller added to the earlier page.
struct AddedColumn {
  std::size_t earlier;             // its cell in an earlier row
  Text name;                       // its header
  std::optional<std::size_t> behind;  // the column of the new page it follows, else it goes first
};

// A row of the earlier page without a picture, with the picture row it followed.
struct PlainRow {
  std::vector<Text> cells;  // by the new page's columns, added ones after them; or
  Text whole;               // when its cells do not line up: all of its text
  bool lined = false;
  std::size_t after = 0;              // picture rows before it
  bool aboveHeader = false;
};

// Positions of names held elsewhere, found by name: open addressing in a table of at least twice
// their number, with no string and no node of its own for each name. `Same` hashes and compares.
template <class Same>
class NameIndex {
 public:
  static constexpr std::size_t none = static_cast<std::size_t>(-1);
  void reserve(std::size_t count) {
    std::size_t size = 16;
    while (size < 2 * count) size *= 2;
    slots_.assign(size, none);
    count_ = 0;
  }
  // The position of the name added that is the same as `name`, or none; nameAt(position) gives
  // the names added.
  template <class NameAt>
  std::size_t find(std::u16string_view name, const NameAt& nameAt) const {
    if (slots_.empty()) return none;
    for (std::size_t i = Same{}(name) & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1))
      if (slots_[i] == none || Same{}(nameAt(slots_[i]), name)) return slots_[i];
  }
  // Adds position `at`, whose name is `name`, unless the same name is there: then its position.
  template <class NameAt>
  std::size_t add(std::u16string_view name, std::size_t at, const NameAt& nameAt) {
    if (2 * (count_ + 1) > slots_.size()) {
      std::vector<std::size_t> old = std::move(slots_);
      reserve(std::max<std::size_t>(count_ + 1, old.size()));
      for (std::size_t kept : old)
        if (kept != none) place(Same{}(nameAt(kept)), kept);
    }
    std::size_t i = Same{}(name) & (slots_.size() - 1);
    for (; slots_[i] != none; i = (i + 1) & (slots_.size() - 1))
      if (Same{}(nameAt(slots_[i]), name)) return slots_[i];
    slots_[i] = at;
    ++count_;
    return at;
  }

 private:
  void place(std::size_t hash, std::size_t at) {
    std::size_t i = hash & (slots_.size() - 1);
    while (slots_[i] != none) i = (i + 1) & (slots_.size() - 1);
    slots_[i] = at;
    ++count_;
  }
  std::vector<std::size_t> slots_;
  std::size_t count_ = 0;
};

// The names of a list in which some places have none, by place: what a NameIndex of those
// places reads its names from.
struct NamesAt {
  const std::vector<std::optional<std::u16string>>& names;
  std::u16string_view operator()(std::size_t at) const { return *names[at]; }
};

// Names the same code unit for code unit.
struct ExactName {
  std::size_t operator()(std::u16string_view name) const { return std::hash<std::u16string_view>{}(name); }
  bool operator()(std::u16string_view a, std::u16string_view b) const { return a == b; }
};
// Names of one file, as Windows compares them.
struct FoldedName {
  std::size_t operator()(std::u16string_view name) const { return fileNameHash(name); }
  bool operator()(std::u16string_view a, std::u16string_view b) const { return sameFileName(a, b); }
};

// The texts of a row, one after the other in one string: a cell's text holds no control
// character, so one between two texts tells where the first ends.
class RowTexts {
 public:
  void reserve(std::size_t bytes) { joined_.reserve(bytes); }
  void add(std::string_view text) {
    if (count_++ > 0) joined_ += between;
    joined_ += text;
  }
  std::size_t size() const { return count_; }
  std::string_view operator[](std::size_t i) const {
    std::size_t begin = 0;
    for (; i > 0; --i) begin = joined_.find(between, begin) + 1;
    return std::string_view(joined_).substr(begin, joined_.find(between, begin) - begin);
  }
  // Whether any of them holds text.
  bool any() const { return joined_.size() > count_ - (count_ > 0); }
  void erase(std::size_t i) {
    std::string_view text = (*this)[i];
    std::size_t begin = static_cast<std::size_t>(text.data() - joined_.data());
    // The text with the mark before it; the first text with the mark after it.
    if (i > 0)
      joined_.erase(begin - 1, text.size() + 1);
    else
      joined_.erase(0, std::min(text.size() + 1, joined_.size()));
    --count_;
  }

 private:
  static constexpr char between = 1;
  Text joined_;
  std::size_t count_ = 0;
};

// What one picture row of the earlier page holds.
struct Carried {
  // The text written beside the picture in its cell, then one per text cell of the new page,
  // then one per added column.
  RowTexts texts;
  bool inFolder = false;  // its picture is one of the new page's
  bool matched = false;   // matched by its file: known, and shown by no other row
  std::size_t row = 0;    // which of the picture rows it is, from 0
  std::string_view beside() const { return texts[0]; }
  std::string_view text(std::size_t cell) const { return texts[1 + cell]; }
  bool filled() const { return texts.any(); }
};

// The picture rows of the earlier page.
struct EarlierRows {
  std::vector<std::optional<std::u16string>> pictureNames;  // every picture row's file, in order
  std::vector<Carried> pictures;  // what each picture row holds; only those matched by name count
  // The first picture row of each name; an example among the rows is chosen as the first name
  // in code-unit order. Made once it is needed: rows that show the folder's pictures in the
  // folder's order repeat none, the folder holding each name once.
  NameIndex<ExactName> byName;
  bool indexed = false;
  std::size_t matched = 0;  // picture rows matched by name
  // The row matched by the name, or null.
  const Carried* find(std::u16string_view name) {
    index();
    std::size_t q = byName.find(name, NamesAt{pictureNames});
    return q != byName.none && pictures[q].matched ? &pictures[q] : nullptr;
  }
  // The table of the names of the rows so far, which repeat none.
  void index() {
    if (indexed) return;
    indexed = true;
    byName.reserve(pictureNames.capacity());  // room for the rows the page is expected to hold
    for (std::size_t q = 0; q < pictureNames.size(); ++q)
      if (pictureNames[q]) byName.add(*pictureNames[q], q, NamesAt{pictureNames});
  }
  std::vector<PlainRow> plain;
  std::vector<AddedColumn> added;
  bool addedCarried = false;
  std::size_t pictureRows = 0;
  std::size_t irregular = 0;  // cells merged, split, added or removed
  std::size_t elsewhere = 0;  // the picture is not one of the folder, or lies in another folder
  std::size_t repeated = 0;   // rows showing the same picture as another row
  std::size_t otherTables = 0;  // rows with text in other tables, or in tables inside a cell
  std::size_t formatted = 0;  // cells carried whose formatting stays behind
  std::u16string elsewhereExample;
  Text otherExample;
  Text before, after;  // the text above and below the table
  Text outsideLeft;    // text between further tables, which has no place
};

// Folder names as Windows finds them: the name itself first, else the one name that differs
// only in case. The names stay where they are, in `names`.
class FolderNames {
 public:
  static constexpr std::size_t none = NameIndex<FoldedName>::none;
  explicit FolderNames(const std::vector<std::optional<std::u16string>>& names) : names_(names) {}
  // The place of the name among the folder's, or none.
  std::size_t find(std::u16string_view name) {
    // Most pages hold the pictures in the folder's order: the name after the one found last is
    // tried first, as it is, and the names are looked up by case only once one is not found so.
    if (next_ < names_.size() && names_[next_] && *names_[next_] == name) return next_++;
    if (sameFolded_.size() != names_.size()) index();
    std::size_t first = byFolded_.find(name, NamesAt{names_});
    if (first == none) return none;
    for (std::size_t k = first; k != none; k = sameFolded_[k])
      if (sameFolded_[first] == none || *names_[k] == name) {
        next_ = k + 1;
        return k;
      }
    return none;
  }
  const std::u16string& operator[](std::size_t k) const { return *names_[k]; }

 private:
  void index() {
    sameFolded_.assign(names_.size(), none);
    byFolded_.reserve(names_.size());
    for (std::size_t k = 0; k < names_.size(); ++k) {
      if (!names_[k]) continue;
      std::size_t first = byFolded_.add(*names_[k], k, NamesAt{names_});
      if (first == k) continue;
      // Behind the first of its names and those after it.
      std::size_t last = first;
      while (sameFolded_[last] != none) last = sameFolded_[last];
      sameFolded_[last] = k;
    }
  }
  const std::vector<std::optional<std::u16string>>& names_;
  std::size_t next_ = 0;                 // the name after the one found last
  NameIndex<FoldedName> byFolded_;       // the first name of each file
  std::vector<std::size_t> sameFolded_;  // per name: the next that differs from it only in case
};

// Texts are in the new page's form: one line of them is "<br />".
constexpr std::string_view lineBreak = "<br />";

Text joined(const std::vector<Text>& parts, std::string_view between) {
  Text out;
  for (const Text& p : parts) {
    if (p.empty()) continue;
    if (!out.empty()) out += between;
    out += p;
  }
  return out;
}

Text cellsText(const TableRow& row) {
  std::vector<Text> texts;
  for (const TableCell& c : row.cells) texts.push_back(c.text);
  return joined(texts, " ");
}

bool hasPicture(const TableRow& row) {
  return std::any_of(row.cells.begin(), row.cells.end(), [](const TableCell& c) { return !c.sources.empty(); });
}

// The picture rows of the earlier page, taken as the page is read. The rows before the first
// picture row wait for it: it tells the table, and the header row stands among them. The texts
// carried are copied out of the rows, whose cells keep their room for the rows to come.
class EarlierRowsReader : public RowSink {
 public:
  // `rows`: about how many rows the page has.
  EarlierRowsReader(const RowShape& shape, const HeaderShape& header, std::u16string_view folder, FolderNames& files,
                    TextCodec& codec, std::size_t rows)
      : shape_(shape), header_(header), folder_(folder), files_(files), codec_(codec), rows_(rows),
        picture_(textForm(u"图片", codec)) {}

  void take(TableRow& row) override {
    if (!table_) {
      if (row.nested || !hasPicture(row)) {
        waiting_.push_back(std::move(row));
        return;
      }
      begin(row);
      for (TableRow& before : waiting_) read(before);
      headerRow_ = nullptr;
      waiting_ = {};
    }
    read(row);
  }

  // What the picture rows hold, with the text outside the page's tables.
  EarlierRows finish(const std::vector<Text>& outside) {
    if (!table_) return {};
    // A column the seller added without naming it counts when some row holds text in it.
    std::vector<std::size_t> unused;
    for (std::size_t a = 0; a < found_.added.size(); ++a)
      if (!used_[a]) unused.push_back(a);
    if (!unused.empty()) {
      // Only rows in line hold a text for each added column.
      for (Carried& c : found_.pictures)
        if (c.texts.size() > 0)
          for (std::size_t k = unused.size(); k-- > 0;) c.texts.erase(1 + shape_.texts.size() + unused[k]);
      for (PlainRow& r : found_.plain)
        if (r.lined)
          for (std::size_t k = unused.size(); k-- > 0;)
            r.cells.erase(r.cells.begin() + static_cast<std::ptrdiff_t>(shape_.cells + unused[k]));
      for (std::size_t k = unused.size(); k-- > 0;)
        found_.added.erase(found_.added.begin() + static_cast<std::ptrdiff_t>(unused[k]));
    }
    std::size_t table = *table_;
    if (!outside.empty()) {
      found_.before = outside[std::min(table, outside.size() - 1)];
      if (table + 1 < outside.size()) found_.after = outside.back();
      std::vector<Text> between;
      for (std::size_t i = 0; i < outside.size(); ++i)
        if (i != table && i + 1 != outside.size()) between.push_back(outside[i]);
      found_.outsideLeft = joined(between, " ");
    }
    return std::move(found_);
  }

 private:
  // At the first picture row: the table it is in, and the columns by the header row's names,
  // wherever the seller moved them; by their places when the page has no header row.
  void begin(const TableRow& firstPicture) {
    table_ = firstPicture.table;
    columns_ = shape_.cells;
    pictureColumn_ = shape_.picture;
    from_.resize(shape_.cells);
    for (std::size_t i = 0; i < shape_.cells; ++i) from_[i] = i;
    if (header_.found) {
      for (const TableRow& row : waiting_) {
        if (row.nested || row.table != *table_) continue;
        auto named = [&](std::size_t column) {
          return std::any_of(row.cells.begin(), row.cells.end(), [&](const TableCell& c) { return c.text == header_.names[column]; });
        };
        std::size_t names = 0;
        for (std::size_t i = 0; i < shape_.cells; ++i) names += !header_.names[i].empty() && named(i);
        if (names >= 2 && named(shape_.picture)) {
          headerRow_ = &row;
          break;
        }
      }
    }
    if (headerRow_) {
      columns_ = headerRow_->cells.size();
      std::vector<bool> known(columns_);
      for (std::size_t i = 0; i < shape_.cells; ++i) {
        from_[i].reset();
        for (std::size_t k = 0; k < columns_; ++k)
          if (!known[k] && headerRow_->cells[k].text == header_.names[i]) {
            from_[i] = k;
            known[k] = true;
            break;
          }
      }
      pictureColumn_ = *from_[shape_.picture];
      // Every other column is one the seller added: one without a name counts only when a row
      // holds text in it, which the rows tell as they come.
      std::optional<std::size_t> behind;
      for (std::size_t k = 0; k < columns_; ++k) {
        auto newColumn = std::find(from_.begin(), from_.end(), std::optional<std::size_t>(k));
        if (newColumn != from_.end()) {
          behind = static_cast<std::size_t>(newColumn - from_.begin());
          continue;
        }
        const TableCell& cell = headerRow_->cells[k];
        found_.added.push_back({k, cell.text, behind});
        used_.push_back(!cell.text.empty());
      }
    }
    // Added columns are carried only when every picture row has its cells in line.
    found_.addedCarried = true;
    found_.pictures.reserve(rows_);
    found_.pictureNames.reserve(rows_);
    aboveHeader_ = headerRow_ != nullptr;
  }

  bool lined(const TableRow& row) const {
    if (row.covered || row.cells.size() != columns_) return false;
    return std::none_of(row.cells.begin(), row.cells.end(), [](const TableCell& c) { return c.irregular; });
  }

  void read(TableRow& row) {
    if (&row == headerRow_) {
      aboveHeader_ = false;
      return;
    }
    EarlierRows& found = found_;
    bool picture = hasPicture(row);
    if (row.nested || row.table != *table_) {
      Text text = cellsText(row);
      if (picture || !text.empty()) {
        if (found.otherTables++ == 0) found.otherExample = picture ? picture_ + text : text;
      }
      return;
    }
    for (std::size_t a = 0; a < found.added.size(); ++a)
      if (!used_[a] && found.added[a].earlier < row.cells.size() && !row.cells[found.added[a].earlier].text.empty())
        used_[a] = true;
    if (!picture) {
      PlainRow plain;
      plain.after = found.pictureNames.size();
      plain.aboveHeader = aboveHeader_;
      plain.lined = lined(row);
      if (plain.lined) {
        for (std::size_t i = 0; i < shape_.cells; ++i)
          plain.cells.push_back(from_[i] ? row.cells[*from_[i]].text : Text());
        for (const AddedColumn& a : found.added) plain.cells.push_back(row.cells[a.earlier].text);
      }
      plain.whole = cellsText(row);
      for (const TableCell& cell : row.cells) found.formatted += cell.formatted && !cell.text.empty();
      if (!plain.whole.empty()) found.plain.push_back(std::move(plain));
      return;
    }
    ++found.pictureRows;
    found.pictureNames.emplace_back();
    found.pictures.emplace_back();
    found.pictures.back().row = found.pictures.size() - 1;
    std::size_t pictures = 0;
    for (const TableCell& cell : row.cells) pictures += cell.sources.size();
    bool inLine = lined(row);
    if (!inLine) found.addedCarried = false;
    if (!inLine || pictures != 1 || row.cells[pictureColumn_].sources.size() != 1) {
      ++found.irregular;
      return;
    }
    SourceTarget target = sourceTarget(std::move(row.cells[pictureColumn_].sources[0]), folder_, codec_);
    if (target.kind != SourceTarget::file) {
      if (found.elsewhere++ == 0) found.elsewhereExample = target.name;
      return;
    }
    // The folder's spelling of the name; a picture no longer in the folder keeps its own, and
    // its row is left out.
    std::size_t file = files_.find(target.name);
    if (file != FolderNames::none && files_[file] != target.name) target.name = files_[file];
    // A row after the rows before it in the folder's order shows a picture none of them shows;
    // once one is not, the names are looked up.
    bool inOrder = !found.indexed && file != FolderNames::none && (lastFile_ == FolderNames::none || file > lastFile_);
    if (inOrder) lastFile_ = file;
    else found.index();
    std::size_t q = found.pictures.size() - 1;
    found.pictureNames[q] = std::move(target.name);
    // Which of two rows belongs beside the picture no one can tell: neither.
    if (std::size_t first = inOrder ? q : found.byName.add(*found.pictureNames[q], q, NamesAt{found.pictureNames}); first != q) {
      Carried& other = found.pictures[first];
      found.repeated += other.matched ? 2 : 1;
      found.matched -= other.matched;
      other.matched = false;
      return;
    }
    Carried& c = found.pictures[q];
    c.matched = true;
    ++found.matched;
    // The cells keep their room for the rows to come: the texts are copied, into room made once.
    std::size_t characters = row.cells[pictureColumn_].text.size() + shape_.texts.size() + found.added.size();
    for (const TextCellPlace& place : shape_.texts)
      if (const std::optional<std::size_t>& k = from_[place.column]) characters += row.cells[*k].text.size();
    for (const AddedColumn& a : found.added) characters += row.cells[a.earlier].text.size();
    c.texts.reserve(characters);
    c.texts.add(row.cells[pictureColumn_].text);
    for (const TextCellPlace& place : shape_.texts) {
      const std::optional<std::size_t>& k = from_[place.column];
      if (k && row.cells[*k].formatted && !row.cells[*k].text.empty()) ++found.formatted;
      c.texts.add(k ? std::string_view(row.cells[*k].text) : std::string_view());
    }
    for (const AddedColumn& a : found.added) c.texts.add(row.cells[a.earlier].text);
  }

  const RowShape& shape_;
  const HeaderShape& header_;
  std::u16string_view folder_;
  FolderNames& files_;
  std::size_t lastFile_ = FolderNames::none;  // the folder's place of the picture row read last, while in order
  TextCodec& codec_;
  std::size_t rows_;
  std::optional<std::size_t> table_;  // the table of the first picture row, once it came
  std::vector<TableRow> waiting_;      // the rows before it
  const TableRow* headerRow_ = nullptr;  // among them, while they are read
  bool aboveHeader_ = false;
  std::size_t columns_ = 0, pictureColumn_ = 0;
  std::vector<std::optional<std::size_t>> from_;  // new column -> earlier cell
  std::vector<bool> used_;                        // per added column: named, or text in some row
  EarlierRows found_;
  Text picture_;  // what the question says of a picture in another table
};

// What keeping would bring over, row by row of the new page, or why it cannot.
struct Plan {
  Text whyNot;  // empty when keeping is offered
  std::vector<Text> notes;  // what stays behind, and why
  std::vector<const Carried*> carried;  // per row of the new page, into earlier.pictures; null for none
  std::vector<std::optional<std::u16string>> names;  // per row of the new page: its file
  std::optional<RowShape> shape;
  HeaderShape header;
  std::vector<RowPlace> places;
  std::size_t kept = 0, filled = 0, added = 0, leftOut = 0, notCarried = 0;
  std::size_t footerSize = 0;
  bool own = false;  // the page is the program's own, texts carried into it
  EarlierRows earlier;
};

Text shown(std::u16string_view text, TextCodec& codec) {
  bool lossless = false;
  return codec.toGbk(text, lossless);
}

// A short piece of a text for the question: its first characters, on one line.
Text example(std::string_view form, TextCodec& codec) {
  std::u16string text = formCharacters(form, codec);
  std::size_t end = 0;
  for (int characters = 0; characters < 20 && end < text.size(); ++characters) end += characterAt(text, end).units;
  std::u16string piece(text.substr(0, end));
  for (char16_t& c : piece)
    if (c == '\n') c = ' ';
  if (text.size() > piece.size()) piece += u"…";
  return shown(piece, codec);
}

Text rowsWhyNot(const EarlierRows& e, TextCodec& codec) {
  std::vector<Text> parts;
  if (e.irregular) parts.push_back("有 " + decimal(e.irregular) + " 行的格子被合并、拆分或增减过");
  if (e.elsewhere)
    parts.push_back("有 " + decimal(e.elsewhere) + " 行的图片不在这个文件夹里（例如“" + shown(e.elsewhereExample, codec) +
                    "”；Word 或 WPS 另存为网页时，常把图片挪到一个自己的文件夹里）");
  if (e.repeated) parts.push_back("有 " + decimal(e.repeated) + " 行显示的是同一张图片，分不清哪一行是哪一张的");
  Text joinedParts;
  for (const Text& p : parts) joinedParts += (joinedParts.empty() ? "" : "；") + p;
  return joinedParts;
}

// The lines of a text.
std::vector<Text> lines(std::string_view text) {
  std::vector<Text> out;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = std::min(text.find(lineBreak, start), text.size());
    out.emplace_back(text.substr(start, end - start));
    start = end + lineBreak.size();
  }
  return out;
}

// The lines of `text` without those the templates write themselves, each once.
Text withoutLines(std::string_view text, std::string_view own) {
  std::vector<Text> left = lines(text);
  for (const Text& line : lines(own))
    if (auto it = std::find(left.begin(), left.end(), line); it != left.end()) left.erase(it);
  return joined(left, lineBreak);
}

// What the templates put in the new page anyway is no text of the seller's to carry.
void withoutTemplateText(EarlierRows& e, const PageText& own) {
  if (!own.outside.empty()) {
    e.before = withoutLines(e.before, own.outside.front());
    if (own.outside.size() > 1) e.after = withoutLines(e.after, own.outside.back());
  }
  for (const TableRow& row : own.rows) {
    Text text = cellsText(row);
    auto same = std::find_if(e.plain.begin(), e.plain.end(), [&](const PlainRow& r) { return r.whole == text; });
    if (!text.empty() && same != e.plain.end()) e.plain.erase(same);
  }
}

// What of the earlier page the new one will not hold, each said with a count and an example:
// the seller reads it before anything is replaced.
std::vector<Text> leftBehind(const Plan& p, TextCodec& codec) {
  const EarlierRows& e = p.earlier;
  std::vector<Text> notes;
  if (Text why = rowsWhyNot(e, codec); !why.empty()) notes.push_back(why + "。这些行的名称和价格不会带过来");
  std::size_t goneFilled = 0;
  std::u16string goneExample;
  for (const Carried& carried : e.pictures)
    if (carried.matched && !carried.inFolder && carried.filled()) {
      const std::u16string& name = *e.pictureNames[carried.row];
      if (goneFilled++ == 0 || name < goneExample) goneExample = name;
    }
  if (goneFilled)
    notes.push_back("有 " + decimal(goneFilled) + " 行填了内容的图片已经不在文件夹里（例如“" + shown(goneExample, codec) +
                    "”），它们的行会去掉");
  if (!e.added.empty() && !e.addedCarried) {
    Text names;
    for (const AddedColumn& a : e.added) names += (names.empty() ? "“" : "、“") + example(a.name, codec) + "”";
    notes.push_back("后来加的 " + decimal(e.added.size()) + " 栏（" + names + "）不会带过来，因为有的带图片的行格子对不上");
  }
  if (e.otherTables)
    notes.push_back("别的表格里（或格子里套的表格里）有 " + decimal(e.otherTables) + " 行（例如“" + example(e.otherExample, codec) +
                    "”）不会带过来");
  if (!e.outsideLeft.empty())
    notes.push_back("表格和表格之间的文字（例如“" + example(e.outsideLeft, codec) + "”）不会带过来");
  bool headerPlaced = p.header.found, footerPlaced = p.header.footerTableEnd.has_value();
  if (!e.before.empty() && !headerPlaced)
    notes.push_back("表格上面的文字（例如“" + example(e.before, codec) + "”）不会带过来");
  if (!e.after.empty() && !footerPlaced)
    notes.push_back("表格下面的文字（例如“" + example(e.after, codec) + "”）不会带过来");
  if (e.formatted)
    notes.push_back("有 " + decimal(e.formatted) + " 个格子里的粗体、颜色或字体不会带过来，只带文字和换行");
  return notes;
}

// The characters of the file table's sources, the codec asked once for all of them: a file's
// name holds no line break, and GBK reads each character the same wherever it stands, so the
// sources joined by line breaks decode as each of them does, joined likewise. Sources that
// break a character (the build writes none) are decoded one by one.
std::vector<std::u16string> sourceCharacters(const WorkSheet& sheet, TextCodec& codec) {
  std::size_t files = sheet.rowCount(fileTable);
  std::vector<std::u16string> out;
  out.reserve(files);
  Text all;
  bool joinable = true;
  for (std::size_t r = 0; r < files && joinable; ++r) {
    const Text& cell = sheet.cell(fileTable, r, 1);
    joinable = cell.find('\n') == Text::npos && everyLeadByteHasItsTrail(cell);
    all.append(cell).append("\n");
  }
  if (joinable && files > 0) {
    std::u16string characters = codec.fromGbk(all);
    for (std::size_t start = 0, end; (end = characters.find(u'\n', start)) != std::u16string::npos; start = end + 1)
      out.emplace_back(characters, start, end - start);
    if (out.size() == files) return out;
    out.clear();
  }
  for (std::size_t r = 0; r < files; ++r) out.push_back(codec.fromGbk(sheet.cell(fileTable, r, 1)));
  return out;
}

Plan plan(const Text& earlier, TextCodec& codec, const WorkSheet& sheet, const Text& folderField) {
  Plan p;
  std::string unreadable;
  auto charsetWhyNot = [&] { return "这份报价单用的字符集（" + unreadable + "）本程序读不懂"; };
  p.shape = rowShape(sheet);
  std::optional<std::vector<RowPlace>> places = programRows(sheet.read(codeText), sheet);
  std::size_t files = sheet.rowCount(fileTable);
  if (!p.shape || !places || places->size() != files) {
    // A character set the program cannot read is the first thing to say.
    if (!readEarlierPage(earlier, codec, &unreadable))
      p.whyNot = charsetWhyNot();
    else
      p.whyNot = "报价单的模板（编辑框6、7、8、9、2）被改过，在新的报价单里找不到放名称和价格的格子";
    return p;
  }
  p.places = std::move(*places);
  p.footerSize = sheet.read(footerTemplate).size();
  p.header = headerShape(sheet, *p.shape, codec);
  std::u16string folder = codec.fromGbk(folderField);
  std::vector<std::u16string> sources = sourceCharacters(sheet, codec);
  p.names.reserve(files);
  for (std::size_t r = 0; r < files; ++r) {
    // The file table holds the name as the page's image source does.
    SourceTarget target = sources[r].find(u'&') == std::u16string::npos
                              ? sourceTarget(std::move(sources[r]), folder, codec)
                              : sourceTarget(html::resolveReferences(toUtf32(sources[r])), folder, codec);
    p.names.push_back(target.kind == SourceTarget::file ? std::optional(std::move(target.name)) : std::nullopt);
  }
  sources = {};
  FolderNames folderNames(p.names);
  // The earlier page's rows are taken as they are read: they never all stand in memory.
  EarlierRowsReader rows(*p.shape, p.header, folder, folderNames, codec, files + 1);
  std::optional<PageText> earlierText = readEarlierPage(earlier, codec, &unreadable, &rows);
  if (!earlierText) {
    p.whyNot = charsetWhyNot();
    return p;
  }
  p.earlier = rows.finish(earlierText->outside);
  earlierText.reset();
  // The new page is read only when the earlier one holds text it might have put there too.
  if (!p.earlier.plain.empty() || !p.earlier.before.empty() || !p.earlier.after.empty())
    withoutTemplateText(p.earlier, readGbkPage(sheet.read(codeText), codec));
  const EarlierRows& e = p.earlier;
  if (e.pictureRows == 0) {
    p.whyNot = "在这份报价单里找不到带图片的表格行";
    return p;
  }

  std::size_t matched = 0;
  // Most pages hold the pictures in the folder's order: the row after the one matched last is
  // tried before the table of names, whose look-ups each go to memory far apart.
  std::size_t next = 0;
  for (const std::optional<std::u16string>& name : p.names) {
    Carried* c = nullptr;
    if (name) {
      if (next < e.pictures.size() && e.pictures[next].matched && *e.pictureNames[next] == *name)
        c = &p.earlier.pictures[next];
      else if (const Carried* byName = p.earlier.find(*name))
        c = &p.earlier.pictures[byName->row];
    }
    if (!c) {
      p.carried.push_back(nullptr);
      ++p.added;
    } else {
      p.carried.push_back(c);
      c->inFolder = true;
      ++p.kept;
      p.filled += c->filled();
      ++matched;
      next = c->row + 1;
    }
  }
  p.leftOut = e.matched - matched;
  p.notCarried = e.irregular + e.elsewhere + e.repeated;
  if (p.kept == 0) {
    Text why = rowsWhyNot(e, codec);
    if (e.matched == 0)
      p.whyNot = "这份报价单里带图片的行都没法对上（" + why + "）";
    else {
      const std::u16string* first = nullptr;
      for (const Carried& c : e.pictures)
        if (c.matched && (!first || *e.pictureNames[c.row] < *first)) first = &*e.pictureNames[c.row];
      p.whyNot = "这份报价单里的图片现在都不在文件夹里了（例如“" + shown(*first, codec) + "”）" +
                 (why.empty() ? Text() : "；另外" + why);
    }
    return p;
  }
  p.notes = leftBehind(p, codec);
  return p;
}

// The notes of what stays behind, for the end of the question.
Text notesText(const Plan& p) {
  Text out;
  for (const Text& note : p.notes) out += "\r\n\r\n注意：" + note + "。";
  if (!out.empty()) out += "\r\n\r\n没带过来的内容在备份里还能找到。";
  return out;
}

const Text changedPage = "文件夹里已经有一份 报价单.html，而且它被修改过（也许已经填了名称和价格）。\r\n\r\n";

// The question's opening: what the page in the folder holds.
Text pageHolds(const Plan& p) {
  if (!p.own) return changedPage;
  const std::vector<Carried>& rows = p.earlier.pictures;
  std::size_t filled = std::count_if(rows.begin(), rows.end(), [](const Carried& row) { return row.matched && row.filled(); });
  return "文件夹里已经有一份 报价单.html，是本程序上次做的，里面有 " + decimal(filled) + " 行填好了名称和价格。\r\n\r\n";
}

// What the build found, as the question opens.
Text foundPage(const EarlierPage& page, const Plan& p) {
  Text said;
  if (page.changed) {
    said = "就在刚才，报价单.html 又被保存过（也许是在 Word 或 WPS 里又保存了一次）。下面说的是它现在的样子。\r\n";
    if (!page.keptBefore.empty()) said += "它改动之前的样子已经原样备份在：\r\n" + page.keptBefore + "\r\n";
    said += "\r\n";
  }
  if (page.content.leftByAKilledBuild)
    return said + "文件夹里没有 报价单.html，只有上一次没做完的一份（那一次在替换报价单时被中断了），"
                  "里面可能有填好的名称和价格。程序把它当作原来的报价单。\r\n\r\n";
  return said + pageHolds(p);
}

Text threeWayQuestion(const Text& found, const Plan& p) {
  Text q = found +
           "点“是”：保留填好的名称和价格，按文件夹里现在的图片更新表格（新图片加空白的行，已经不在文件夹里的图片去掉它的行）。\r\n"
           "点“否”：做一份全新的、空白的报价单。\r\n"
           "点“取消”：什么都不做，原来的文件保持不变。\r\n\r\n"
           "选“是”或“否”，原来的报价单都会先原样备份到文件夹里的“" +
           Text(keptPagesFolder) + "”里。";
  return q + notesText(p);
}

// OK and Cancel, not Yes and No: in the question with three buttons No makes a fresh page, and
// here a fresh page is never behind a button that means "leave it" there.
Text twoWayQuestion(const Text& found, const Plan& p) {
  return found + "里面填写的内容没法带到新的报价单里：" + p.whyNot + "。\r\n\r\n" +
         "点“确定”：做一份全新的、空白的报价单，原来的报价单先原样备份到文件夹里的“" + Text(keptPagesFolder) + "”里。\r\n" +
         "点“取消”：什么都不做，原来的文件保持不变。";
}

// A cell of the text, onto `out`. The texts read are in the page's form already: what the
// seller typed goes in as it was read, and nothing of it is made again.
void appendCellOf(Text& out, std::string_view text, std::string_view attributes = {}) {
  out.append("<td").append(attributes).append(">").append(text.empty() ? "&nbsp;" : text).append("</td>");
}

Text cellOf(std::string_view text, std::string_view attributes = {}) {
  Text out;
  appendCellOf(out, text, attributes);
  return out;
}

// Changes to a piece of markup, each [begin, end) giving way to its text. The texts keep their
// room from one piece to the next: the rows of a page are edited one after the other.
class Edits {
 public:
  Text& add(std::size_t begin, std::size_t end) {
    if (count_ == list_.size()) list_.emplace_back();
    Edit& e = list_[count_++];
    e.begin = begin;
    e.end = end;
    e.text.clear();
    e.view = {};
    e.viewed = false;
    return e.text;
  }
  // The same, with a text that stays in place until the changes are made.
  void add(std::size_t begin, std::size_t end, std::string_view text) {
    add(begin, end);
    list_[count_ - 1].view = text;
    list_[count_ - 1].viewed = true;
  }
  void dropLast() { --count_; }
  void clear() { count_ = 0; }
  // The piece with the changes made, onto `out`: by their places, those at one place in the order
  // they were added; a change that begins inside the one before it is left out.
  template <class Out>
  void applyTo(Out& out, std::string_view piece) {
    if (count_ == 1 && list_[0].end <= piece.size()) {
      const Edit& e = list_[0];
      out += piece.substr(0, e.begin);
      out += e.viewed ? e.view : std::string_view(e.text);
      out += piece.substr(e.end);
      clear();
      return;
    }
    order_.clear();
    for (std::size_t i = 0; i < count_; ++i) {
      std::size_t k = order_.size();
      order_.push_back(i);
      for (; k > 0 && list_[order_[k - 1]].begin > list_[i].begin; --k) order_[k] = order_[k - 1];
      order_[k] = i;
    }
    std::size_t at = 0;
    for (std::size_t i : order_) {
      const Edit& e = list_[i];
      if (e.begin < at) continue;
      out += piece.substr(at, e.begin - at);
      out += e.viewed ? e.view : std::string_view(e.text);
      at = e.end;
    }
    out += piece.substr(at);
    clear();
  }

 private:
  struct Edit {
    std::size_t begin, end;
    Text text;
    std::string_view view;
    bool viewed = false;
  };
  std::vector<Edit> list_;
  std::size_t count_ = 0;
  std::vector<std::size_t> order_;
};

// Where added column a goes in the row's templates.
TemplatePlace addedPlace(const RowShape& shape, const AddedColumn& a) {
  return a.behind ? shape.after[*a.behind] : shape.first;
}

// The changes to one of the row's two templates: the carried texts in its cells, the text beside
// the picture, the added columns' cells.
void rowEdits(Edits& edits, const Plan& p, const Carried* c, bool head) {
  const RowShape& shape = *p.shape;
  const EarlierRows& e = p.earlier;
  if (c) {
    for (std::size_t i = 0; i < shape.texts.size() && 1 + i < c->texts.size(); ++i) {
      const TextCellPlace& place = shape.texts[i];
      if (place.inHead != head) continue;
      // A cell left empty keeps what the template puts there.
      if (!c->text(i).empty()) edits.add(place.begin, place.end, c->text(i));
    }
    if (!head && c->texts.size() > 0 && !c->beside().empty()) {
      edits.add(shape.pictureEnd, shape.pictureEnd).append(lineBreak).append(c->beside());
    }
  }
  if (e.addedCarried)
    for (std::size_t a = 0; a < e.added.size(); ++a) {
      TemplatePlace place = addedPlace(shape, e.added[a]);
      if (place.inHead != head) continue;
      Text& cell = edits.add(place.at, place.at);
      cell += "\r\n    ";
      appendCellOf(cell, c ? c->texts[1 + shape.texts.size() + a] : std::string_view());
    }
}

// A row of the earlier page without a picture, as a row of the new page.
Text plainRow(const PlainRow& row, const Plan& p) {
  const RowShape& shape = *p.shape;
  const EarlierRows& e = p.earlier;
  std::size_t columns = shape.cells + (e.addedCarried ? e.added.size() : 0);
  Text out = "  <tr>\r\n";
  if (row.lined && (e.added.empty() || e.addedCarried)) {
    auto addedBehind = [&](std::optional<std::size_t> column) {
      for (std::size_t a = 0; a < e.added.size(); ++a)
        if (e.added[a].behind == column) out += "    " + cellOf(row.cells[shape.cells + a]) + "\r\n";
    };
    addedBehind(std::nullopt);
    for (std::size_t i = 0; i < shape.cells; ++i) {
      out += "    " + cellOf(row.cells[i]) + "\r\n";
      addedBehind(i);
    }
  } else {
    out += "    " + cellOf(row.whole, " colspan=\"" + decimal(columns) + "\"") + "\r\n";
  }
  return out + "  </tr>";
}

// Text above or below the table, a paragraph for each line.
Text paragraphs(std::string_view text) {
  Text out;
  for (const Text& line : lines(text)) out += "<p>" + line + "</p>\r\n";
  return out;
}

// The new page being written, or only compared with a page it might equal: then nothing is
// kept of it, and the comparison ends at the first difference.
class PageOut {
 public:
  PageOut() = default;
  explicit PageOut(std::string_view against) : against_(against), comparing_(true) {}
  PageOut& operator+=(std::string_view piece) {
    if (!comparing_) {
      text_ += piece;
    } else if (same_) {
      same_ = against_.substr(std::min(at_, against_.size()), piece.size()) == piece;
      at_ += piece.size();
    }
    return *this;
  }
  void reserve(std::size_t size) {
    if (!comparing_) text_.reserve(size);
  }
  bool differs() const { return !same_; }
  // Compared: whether the whole page was written, no more and no less.
  bool same() const { return same_ && at_ == against_.size(); }
  Text take() { return std::move(text_); }

 private:
  Text text_;
  std::string_view against_;
  std::size_t at_ = 0;
  bool comparing_ = false, same_ = true;
};

// Writes the code text `page`, whose rows stand at `places` and show the files `names`, with the
// texts `carried` brought into them. Compared, it tells whether all before the footer was the same.
bool carryInto(PageOut& out, std::string_view page, const Plan& p, const std::vector<std::optional<std::u16string>>& names,
               const std::vector<const Carried*>& carried, const std::vector<RowPlace>& places) {
  const EarlierRows& e = p.earlier;
  const HeaderShape& h = p.header;

  // Each row without a picture goes behind the picture row it followed, or the nearest one
  // before that which the new page still has; else first.
  NameIndex<ExactName> rowOf;
  NamesAt nameAt{names};
  if (!e.plain.empty()) {
    rowOf.reserve(names.size());
    for (std::size_t k = 0; k < names.size(); ++k)
      if (names[k]) rowOf.add(*names[k], k, nameAt);
  }
  std::vector<Text> behindRow(places.size());
  Text aboveHeader, first;
  for (const PlainRow& row : e.plain) {
    Text markup = plainRow(row, p);
    if (row.aboveHeader && h.found) {
      aboveHeader += markup;
      continue;
    }
    std::optional<std::size_t> anchor;
    for (std::size_t q = row.after; q-- > 0 && !anchor;)
      if (e.pictureNames[q])
        if (std::size_t k = rowOf.find(*e.pictureNames[q], nameAt); k != rowOf.none) anchor = k;
    (anchor ? behindRow[*anchor] : first) += markup;
  }

  std::size_t headerEnd = places.empty() ? page.size() - p.footerSize : places[0].begin;
  Edits edits;
  if (h.found) {
    if (!e.before.empty()) edits.add(h.tableBegin, h.tableBegin) = paragraphs(e.before);
    if (!aboveHeader.empty()) edits.add(h.rowBegin, h.rowBegin) = aboveHeader;
    if (e.addedCarried)
      for (const AddedColumn& a : e.added) {
        std::size_t at = a.behind ? h.after[*a.behind] : h.first;
        Text& cell = edits.add(at, at);
        cell += "\r\n    ";
        appendCellOf(cell, a.name);
      }
  }
  out.reserve(page.size() + page.size() / 4);
  edits.applyTo(out, page.substr(0, headerEnd));
  out += first;
  std::size_t at = headerEnd;
  for (std::size_t k = 0; k < places.size() && !out.differs(); ++k) {
    const RowPlace& row = places[k];
    out += page.substr(at, row.begin - at);
    rowEdits(edits, p, carried[k], true);
    edits.applyTo(out, page.substr(row.begin, row.name - row.begin));
    out += page.substr(row.name, row.tail - row.name);
    rowEdits(edits, p, carried[k], false);
    edits.applyTo(out, page.substr(row.tail, row.end - row.tail));
    out += behindRow[k];
    at = row.end;
  }
  if (out.differs()) return false;
  if (h.footerTableEnd && !e.after.empty()) edits.add(*h.footerTableEnd, *h.footerTableEnd) = "\r\n" + paragraphs(e.after);
  edits.applyTo(out, page.substr(at));
  return true;
}

Text carriedPage(std::string_view page, const Plan& p) {
  PageOut out;
  carryInto(out, page, p, p.names, p.carried, p.places);
  return out.take();
}

// Whether the earlier page is what keeping writes over its own pictures, in its own order: the
// program's page with texts carried into it, which nobody changed since.
enum class Own {
  no,
  yes,
  asItIs,  // and the new page shows the same pictures in the same order: it is the earlier page
};
Own isOwnPage(const Text& earlier, const Plan& p, const WorkSheet& sheet, TextCodec& codec) {
  const EarlierRows& e = p.earlier;
  if (!p.shape || e.pictureRows == 0) return Own::no;
  // Every picture row needs its entry: a row without one is none the program wrote.
  if (e.matched != e.pictures.size()) return Own::no;
  std::vector<const Carried*> carried;
  carried.reserve(e.pictures.size());
  for (const Carried& c : e.pictures) carried.push_back(&c);
  // A new page of the earlier page's pictures in its order (none added, taken away or moved) is
  // that page: the code text and its rows serve as they are, without making it once more, and
  // the comparison ends at the first row that differs.
  if (p.names == e.pictureNames) {
    PageOut compared(earlier);
    carryInto(compared, sheet.read(codeText), p, p.names, carried, p.places);
    return compared.same() ? Own::asItIs : Own::no;
  }
  const std::string_view rowHead = rowHeadBeforeName(sheet), widthText = sheet.read(widthAttributeText),
                         width = sheet.read(imageWidth), rowTail = sheet.read(rowTailTemplate);
  auto codeOf = [&](std::size_t rows) {
    Text code = sheet.read(headerTemplate);
    for (std::size_t q = 0; q < rows; ++q)
      code.append(rowHead).append(sourceForm(*e.pictureNames[q], codec)).append(widthText).append(width).append(rowTail);
    return code += sheet.read(footerTemplate);
  };
  // A changed page mostly differs in its first row already: that row is compared alone before
  // the whole page is made. Without rows of no picture nothing else stands before it, and the
  // program's rows are found one after the other, each by its own bytes, so the first row is
  // written alone as it is written in the whole page.
  if (e.plain.empty() && e.pictureNames.size() > 1) {
    Text code = codeOf(1);
    std::optional<std::vector<RowPlace>> places = programRows(code, sheet);
    PageOut compared(earlier);
    if (places && places->size() == 1 &&
        !carryInto(compared, code, p, {e.pictureNames[0]}, {carried[0]}, *places))
      return Own::no;
  }
  Text code = codeOf(e.pictureNames.size());
  std::optional<std::vector<RowPlace>> places = programRows(code, sheet);
  if (!places || places->size() != e.pictureNames.size()) return Own::no;
  PageOut compared(earlier);
  carryInto(compared, code, p, e.pictureNames, carried, *places);
  return compared.same() ? Own::yes : Own::no;
}

// The newest copy in the kept pages' folder, when it holds exactly these bytes. Copies are named
// by their time, and a second one of the same second by its number after it.
std::optional<Text> newestCopyHolding(Platform& platform, const Text& pictureFolder, const Text& bytes) {
  Text folder = pictureFolder + Text(keptPagesFolder) + "\\";
  std::optional<std::pair<std::u16string, unsigned long>> newest;
  std::u16string newestName;
  for (const std::u16string& name : platform.listFiles(folder + "报价单-*.html", listedAttributes)) {
    constexpr std::u16string_view begin = u"报价单-", end = u".html";
    if (name.size() < begin.size() + 15 + end.size() || !name.starts_with(begin) || !name.ends_with(end)) continue;
    std::u16string stamp = name.substr(begin.size(), 15);
    std::u16string_view rest = std::u16string_view(name).substr(begin.size() + 15);
    rest.remove_suffix(end.size());
    unsigned long n = 1;
    if (!rest.empty()) {
      if (rest[0] != u'-' || rest.size() < 2 || rest.size() > 4) continue;
      n = 0;
      for (char16_t c : rest.substr(1)) {
        if (c < u'0' || c > u'9') n = 100000;
        n = n * 10 + (c - u'0');
      }
      if (n > 1000) continue;
    }
    if (!newest || std::pair(stamp, n) > *newest) {
      newest = std::pair(stamp, n);
      newestName = name;
    }
  }
  if (!newest) return std::nullopt;
  Text path = folder + shown(newestName, platform);
  FileContent copy = platform.readFile(path);
  if (copy.state != FileContent::State::read || copy.bytes != bytes) return std::nullopt;
  return path;
}

struct KeptCopy {
  std::optional<Text> path;  // nothing when it could not be made
  FolderMade folder = FolderMade::failed;
  bool already = false;  // not made now: the newest copy there holds the same bytes
};

// The earlier page, byte for byte, in the kept pages' folder under a name that says when. A
// folder made for it that then stays empty goes again.
KeptCopy keepCopy(Platform& platform, const Text& pictureFolder, const Text& bytes) {
  Text folder = pictureFolder + Text(keptPagesFolder);
  KeptCopy kept{std::nullopt, platform.makeFolder(folder)};
  if (kept.folder != FolderMade::made && kept.folder != FolderMade::existed) return kept;
  if (kept.folder == FolderMade::existed) {
    kept.path = newestCopyHolding(platform, pictureFolder, bytes);
    kept.already = kept.path.has_value();
    if (kept.already) return kept;
  }
  LocalTime t = platform.localTime();
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  for (std::size_t n = 1; n <= 100 && !kept.path; ++n) {
    Text path = folder + "\\报价单-" + stamp;
    if (n > 1) path.append("-").append(decimal(n));
    path += ".html";
    Created created = platform.createFile(path, bytes);
    if (created == Created::made) kept.path = path;
    if (created == Created::failed) break;
  }
  if (!kept.path && kept.folder == FolderMade::made) platform.discardFolder(folder);
  return kept;
}

Text copyFailure(Platform& platform, const Text& folderField, const EarlierPage& page, const KeptCopy& kept) {
  const Text folder = page.folder + Text(keptPagesFolder);
  const Text nothingReplaced = "所以没有用新的报价单替换原来的报价单，原来的文件没有被改动。";
  switch (kept.folder) {
    case FolderMade::linked:
      return "文件夹里的“" + Text(keptPagesFolder) + "”是一个链接（或交接点），指向别的地方：\r\n" + folder +
             "\r\n\r\n为了不把备份写到别处，程序没有在那里备份，" + nothingReplaced + "请把这个链接改个名字或者移走，再点“选择图片文件夹”重新制作。";
    case FolderMade::notAFolder:
      return "文件夹里有一个名叫“" + Text(keptPagesFolder) + "”的文件（不是文件夹），原来的报价单没法备份进去：\r\n" + folder +
             "\r\n\r\n" + nothingReplaced + "请把这个文件改个名字或者移走，再点“选择图片文件夹”重新制作。";
    default:
      break;
  }
  if (!platform.folderExists(folderField))
    return "报价单没有保存成功：\r\n" + page.folder + "\r\n\r\n这个文件夹已经不存在了（可能被删除或改了名字）。请重新选择文件夹。";
  return "原来的报价单没能备份到：\r\n" + folder + "\r\n\r\n" + nothingReplaced +
         "请检查这个文件夹能不能写入（是不是只读的、磁盘是不是满了）后再试。";
}

// `own`: what isOwnPage said of the earlier page, which the page to write is when it said so.
void keepTexts(Replacing& r, const WorkSheet& sheet, const Plan& p, const Text& earlier, Own own) {
  if (own == Own::asItIs)
    r.page = earlier;
  else
    r.page = carriedPage(sheet.read(codeText), p);
  r.report += "\r\n\r\n保留了 " + decimal(p.filled) + " 行填好的名称和价格；新图片 " + decimal(p.added) +
              " 张，加了空白的行；已经不在文件夹里的图片 " + decimal(p.leftOut) + " 张，去掉了它们的行（备份里还有）。";
  if (p.notCarried) r.report += "另有 " + decimal(p.notCarried) + " 行没法对上，它们的内容只在备份里。";
}

// What the build does next, with what it says afterwards.
Replacing then(Replacing::Next next, Text report = {}) {
  Replacing r;
  r.next = next;
  r.report = std::move(report);
  return r;
}

}  // namespace

Replacing prepareReplacement(Platform& platform, const WorkSheet& sheet, const Text& folderField, const EarlierPage& page) {
  using Next = Replacing::Next;
  // An empty page holds nothing to lose. One that could not be read never comes here: the build
  // refuses to replace what it could not check.
  const FileContent& content = page.content;
  if (content.state != FileContent::State::read || content.bytes.empty() || isPristinePage(content.bytes, sheet))
    return then(Next::replace);
  const Text* earlier = &content.bytes;

  Plan p = plan(*earlier, platform, sheet, folderField);
  Own own = isOwnPage(*earlier, p, sheet, platform);
  p.own = own != Own::no;
  bool keep = false;
  Text found = foundPage(page, p);
  if (p.whyNot.empty()) {
    Answer answer = platform.askYesNoCancel(threeWayQuestion(found, p));
    if (answer == Answer::cancel) return {};
    keep = answer == Answer::yes;
  } else if (!platform.askOkCancel(twoWayQuestion(found, p))) {
    return {};
  }

  // The question may have stood open while the page was saved once more: the answer was given
  // about what was read, and that is all that may be copied and replaced.
  if (!platform.isAsRead(page.path, content)) return then(Next::readAgain);
  KeptCopy kept = keepCopy(platform, page.folder, *earlier);
  if (!kept.path) {
    platform.message(copyFailure(platform, folderField, page, kept));
    return {};
  }
  Replacing r;
  if (kept.already) {
    // A second copy of the same bytes would only pile up; the one there says it all.
    r = then(Next::replace, "\r\n\r\n原来的报价单和备份里最近的一份一模一样，没有再备份一次：\r\n" + *kept.path);
  } else {
    r = then(Next::replace, "\r\n\r\n原来的报价单已原样备份在：\r\n" + *kept.path);
    r.copy = *kept.path;
    r.madeFolder = kept.folder == FolderMade::made;
  }
  if (keep) keepTexts(r, sheet, p, *earlier, own);
  return r;
}

}  // namespace pricelist
