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

// Whether two texts of headers share a character: a header renamed mostly keeps one of its
// own (价格 as 单价（元）). The texts are in the page's form, GBK: a character is one or two bytes.
bool shareACharacter(std::string_view a, std::string_view b) {
  for (std::size_t i = 0; i < a.size(); i += gbkCharacterWidth(a, i)) {
    std::size_t w = gbkCharacterWidth(a, i);
    if (w != 2) continue;
    for (std::size_t k = 0; k + 1 < b.size(); k += gbkCharacterWidth(b, k))
      if (gbkCharacterWidth(b, k) == 2 && b.substr(k, 2) == a.substr(i, 2)) return true;
  }
  return false;
}

LookedText lookedText(const TableCell& cell) { return {cell.text, cell.pieces, cell.faced}; }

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
  EarlierRows finish(const std::vector<Text>& outside, std::vector<std::vector<Paragraph>>& paragraphs) {
    if (!table_) return {};
    // A column the seller added without naming it counts when some row holds text in it.
    std::vector<std::size_t> unused;
    for (std::size_t a = 0; a < found_.added.size(); ++a)
      if (!used_[a]) unused.push_back(a);
    if (!unused.empty()) {
      // Only rows in line hold a text for each added column.
      for (Carried& c : found_.pictures)
        if (c.texts.size() > 0)
          for (std::size_t k = unused.size(); k-- > 0;) {
            std::size_t at = 1 + shape_.texts.size() + unused[k];
            c.texts.erase(at);
            if (!c.asMade) continue;
            std::erase_if(c.asMade->looks, [&](const auto& l) { return l.first == at; });
            for (auto& l : c.asMade->looks)
              if (l.first > at) --l.first;
          }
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
    if (!paragraphs.empty()) {
      found_.paragraphsBefore = std::move(paragraphs[std::min(table, paragraphs.size() - 1)]);
      if (table + 1 < paragraphs.size()) found_.paragraphsAfter = std::move(paragraphs.back());
      for (const std::vector<Paragraph>* side : {&found_.paragraphsBefore, &found_.paragraphsAfter})
        for (const Paragraph& p : *side) found_.looks.add(p.pieces);
    }
    return std::move(found_);
  }

 private:
  // Where a column of the earlier table stands in its grid.
  struct GridColumn {
    std::size_t column, columns;
  };

  // At the first picture row: the table it is in, and the columns by the header row's names,
  // wherever the seller moved them; a name the seller changed by its place among the others; by
  // their places when the page has no header row.
  void begin(const TableRow& firstPicture) {
    table_ = firstPicture.table;
    pictureColumn_ = shape_.picture;
    from_.resize(shape_.cells);
    for (std::size_t i = 0; i < shape_.cells; ++i) from_[i] = i;
    found_.renamed.assign(shape_.cells, {});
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
    if (!headerRow_) {
      for (std::size_t i = 0; i < shape_.cells; ++i) grid_.push_back({i, 1});
    } else {
      for (const TableCell& c : headerRow_->cells) grid_.push_back({c.column, c.columns});
      std::size_t columns = headerRow_->cells.size();
      std::vector<bool> known(columns);
      for (std::size_t i = 0; i < shape_.cells; ++i) {
        from_[i].reset();
        for (std::size_t k = 0; k < columns; ++k)
          if (!known[k] && headerRow_->cells[k].text == header_.names[i]) {
            from_[i] = k;
            known[k] = true;
            break;
          }
      }
      findRenamed(known);
      pictureColumn_ = *from_[shape_.picture];
      // Every other column is one the seller added: one without a name counts only when a row
      // holds text in it, which the rows tell as they come.
      std::optional<std::size_t> behind;
      for (std::size_t k = 0; k < columns; ++k) {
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
    at_.resize(grid_.size());
    // Added columns are carried for every row that lines up with the header.
    found_.addedCarried = true;
    found_.pictures.reserve(rows_);
    found_.pictureNames.reserve(rows_);
    aboveHeader_ = headerRow_ != nullptr;
  }

  // The template's columns the header row does not name: each is the one cell of the seller's,
  // named otherwise, that stands where it stood among the columns found by name; of several
  // there, the one whose name shares a character with the template's, or the one at its place
  // when as many stand there as the template's columns missing.
  void findRenamed(std::vector<bool>& known) {
    const std::vector<TableCell>& cells = headerRow_->cells;
    for (std::size_t i = 0; i < shape_.cells; ++i) {
      if (from_[i]) continue;
      // The gap: behind the header cell of the template's column before it, up to that of the
      // one after it.
      std::size_t from = 0, to = cells.size();
      for (std::size_t j = i; j-- > 0;)
        if (from_[j]) {
          from = *from_[j] + 1;
          break;
        }
      for (std::size_t j = i + 1; j < shape_.cells; ++j)
        if (from_[j]) {
          to = *from_[j];
          break;
        }
      std::vector<std::size_t> there, missing;
      for (std::size_t k = from; k < to && k < cells.size(); ++k)
        if (!known[k]) there.push_back(k);
      for (std::size_t j = 0; j < shape_.cells; ++j)
        if (!from_[j]) {
          bool inGap = true;
          for (std::size_t b = j; b-- > 0;)
            if (from_[b]) {
              inGap = *from_[b] + 1 == from;
              break;
            }
          if (inGap) missing.push_back(j);
        }
      std::optional<std::size_t> chosen;
      for (std::size_t k : there)
        if (shareACharacter(cells[k].text, header_.names[i])) {
          chosen = k;
          break;
        }
      if (!chosen && there.size() == missing.size()) {
        std::size_t place = static_cast<std::size_t>(std::find(missing.begin(), missing.end(), i) - missing.begin());
        if (place < there.size()) chosen = there[place];
      }
      if (!chosen) continue;
      from_[i] = *chosen;
      known[*chosen] = true;
      found_.renamed[i] = lookedText(cells[*chosen]);
    }
  }

  // Where each column of the header stands in `row`: the row's cell that takes just its columns,
  // `covered` where a cell of a row above reaches into them, else `none`; whether the row lines
  // up, each of its cells taking one of the header's columns just so.
  static constexpr std::size_t none = static_cast<std::size_t>(-1), covered = static_cast<std::size_t>(-2);
  bool align(const TableRow& row) {
    std::size_t aligned = 0, k = 0;
    for (std::size_t h = 0; h < grid_.size(); ++h) {
      const GridColumn& g = grid_[h];
      while (k < row.cells.size() && row.cells[k].column < g.column) ++k;
      at_[h] = none;
      if (k < row.cells.size() && row.cells[k].column == g.column && row.cells[k].columns == g.columns) {
        at_[h] = k;
        ++aligned;
      } else if (std::find(row.coveredColumns.begin(), row.coveredColumns.end(), g.column) != row.coveredColumns.end()) {
        at_[h] = covered;
      }
    }
    return aligned == row.cells.size() && std::none_of(at_.begin(), at_.end(), [](std::size_t a) { return a == none; }) &&
           std::none_of(row.cells.begin(), row.cells.end(), [](const TableCell& c) { return c.irregular; });
  }

  // The cell of `row` under the header's column `h`, or null (covered, or no such column).
  const TableCell* under(const TableRow& row, std::optional<std::size_t> h) const {
    if (!h || *h >= at_.size() || at_[*h] == none || at_[*h] == covered) return nullptr;
    return &row.cells[at_[*h]];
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
    bool inLine = align(row);
    for (std::size_t a = 0; a < found.added.size(); ++a)
      if (const TableCell* c = under(row, found.added[a].earlier); !used_[a] && c && !c->text.empty()) used_[a] = true;
    if (!picture) {
      PlainRow plain;
      plain.after = found.pictureNames.size();
      plain.aboveHeader = aboveHeader_;
      plain.lined = inLine;
      if (plain.lined) {
        for (std::size_t i = 0; i < shape_.cells; ++i) {
          const TableCell* c = under(row, from_[i]);
          plain.cells.push_back(c ? lookedText(*c) : LookedText());
        }
        for (const AddedColumn& a : found.added) {
          const TableCell* c = under(row, a.earlier);
          plain.cells.push_back(c ? lookedText(*c) : LookedText());
        }
      }
      plain.whole.text = cellsText(row);
      // A heading of one cell keeps its look.
      if (row.cells.size() == 1) plain.whole.pieces = row.cells[0].pieces;
      if (!plain.whole.text.empty()) found.plain.push_back(std::move(plain));
      return;
    }
    ++found.pictureRows;
    found.pictureNames.emplace_back();
    found.pictures.emplace_back();
    found.pictures.back().row = static_cast<std::uint32_t>(found.pictures.size() - 1);
    std::size_t pictures = 0;
    std::u16string_view firstSource;
    for (const TableCell& cell : row.cells) {
      if (firstSource.empty() && !cell.sources.empty()) firstSource = cell.sources[0];
      pictures += cell.sources.size();
    }
    const TableCell* pictureCell = under(row, pictureColumn_);
    if (pictures > 1 || !inLine || !pictureCell || pictureCell->sources.size() != 1) {
      (pictures > 1 ? found.twoPictures : found.irregular).add(shownName(firstSource));
      for (const TableCell& cell : row.cells)
        for (const std::u16string& source : cell.sources) {
          SourceTarget target = sourceTarget(std::u16string(source), folder_, codec_);
          if (target.kind == SourceTarget::file) found.uncarried.push_back(std::move(target.name));
        }
      return;
    }
    // The row is done with once read: its source is taken, not copied.
    SourceTarget target = sourceTarget(std::move(row.cells[static_cast<std::size_t>(pictureCell - row.cells.data())].sources[0]),
                                       folder_, codec_);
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
      if (found.repeated == 0) found.repeatedExample = *found.pictureNames[q];
      found.uncarried.push_back(*found.pictureNames[q]);
      found.repeated += other.matched ? 2 : 1;
      found.matched -= other.matched;
      other.matched = false;
      return;
    }
    Carried& c = found.pictures[q];
    c.matched = true;
    ++found.matched;
    c.size = pictureCell->size;
    if (std::any_of(at_.begin(), at_.end(), [](std::size_t a) { return a == covered; })) found.merged.add(*found.pictureNames[q]);
    // The cells keep their room for the rows to come: the texts are copied, into room made once.
    std::size_t characters = pictureCell->text.size() + shape_.texts.size() + found.added.size();
    for (const TextCellPlace& place : shape_.texts)
      if (const TableCell* k = under(row, from_[place.column])) characters += k->text.size();
    for (const AddedColumn& a : found.added)
      if (const TableCell* k = under(row, a.earlier)) characters += k->text.size();
    c.texts.reserve(characters);
    bool unshown = false;
    auto add = [&](const TableCell* cell) {
      if (cell && cell->unshown && !cell->text.empty()) unshown = true;
      if (cell && !cell->pieces.empty()) c.made().looks.emplace_back(c.texts.size(), cell->pieces);
      if (cell) found.looks.add(cell->text, cell->pieces, cell->faced);
      c.texts.add(cell ? std::string_view(cell->text) : std::string_view());
    };
    add(pictureCell);
    for (const TextCellPlace& place : shape_.texts) add(under(row, from_[place.column]));
    for (const AddedColumn& a : found.added) add(under(row, a.earlier));
    if (unshown) found.unshown.add(*found.pictureNames[q]);
  }

  // A picture's source as the seller is told of it: its file's name, where it is one.
  std::u16string shownName(std::u16string_view source) const {
    SourceTarget target = sourceTarget(std::u16string(source), folder_, codec_);
    return target.name;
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
  std::size_t pictureColumn_ = 0;                 // the header's column of the pictures
  std::vector<GridColumn> grid_;                  // the header's columns, or the template's
  std::vector<std::size_t> at_;                   // per column of grid_: its cell in the row read
  std::vector<std::optional<std::size_t>> from_;  // new column -> the header's column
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
    auto same = std::find_if(e.plain.begin(), e.plain.end(), [&](const PlainRow& r) { return r.whole.text == text; });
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
  EarlierRows found = reader.finish(page->outside, page->paragraphs);
  found.common = page->common;
  return found;
}

void LookCounts::add(const std::vector<TextPiece>& pieces) {
  auto count = [](auto& list, const auto& key, std::size_t n) {
    for (auto& [k, c] : list)
      if (k == key) {
        c += n;
        return;
      }
    list.emplace_back(key, n);
  };
  for (const TextPiece& p : pieces) {
    count(sizes, p.look.size, p.text.size());
    count(faces, p.look.font, p.text.size());
  }
}

Look LookCounts::base() const {
  Look base;
  auto most = [](const auto& list) {
    auto best = list.begin();
    for (auto it = list.begin(); it != list.end(); ++it)
      if (it->second > best->second) best = it;
    return best;
  };
  auto withPlain = [](auto list, std::size_t count) {
    if (!count) return list;
    for (auto& [key, n] : list)
      if (key.empty()) {
        n += count;
        return list;
      }
    list.emplace_back(typename decltype(list)::value_type::first_type(), count);
    return list;
  };
  auto allSizes = withPlain(sizes, plain);
  auto allFaces = withPlain(faces, plainWithoutFace);
  if (!allSizes.empty()) base.size = most(allSizes)->first;
  if (!allFaces.empty()) base.font = most(allFaces)->first;
  return base;
}

}  // namespace pricelist
