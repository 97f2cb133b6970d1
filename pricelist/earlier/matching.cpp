#include "pricelist/earlier/matching.h"

#include <algorithm>

#include "pricelist/earlier/sources.h"

namespace pricelist {

Text joined(const std::vector<Text>& parts, std::string_view between) {
  Text out;
  for (const Text& p : parts) {
    if (p.empty()) continue;
    if (!out.empty()) out += between;
    out += p;
  }
  return out;
}

namespace {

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

// The lines of `text` without those the templates write themselves, each once.
Text withoutLines(std::string_view text, std::string_view own) {
  std::vector<Text> left = lines(text);
  for (const Text& line : lines(own))
    if (auto it = std::find(left.begin(), left.end(), line); it != left.end()) left.erase(it);
  return joined(left, lineBreak);
}

}  // namespace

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

std::optional<EarlierRows> readEarlierRows(std::string_view earlier, const RowShape& shape, const HeaderShape& header,
                                           std::u16string_view folder, FolderNames& files, TextCodec& codec,
                                           std::size_t rows, std::string* unreadable) {
  // The earlier page's rows are taken as they are read: they never all stand in memory.
  EarlierRowsReader reader(shape, header, folder, files, codec, rows);
  std::optional<PageText> page = readEarlierPage(earlier, codec, unreadable, &reader);
  if (!page) return std::nullopt;
  return reader.finish(page->outside);
}

}  // namespace pricelist
