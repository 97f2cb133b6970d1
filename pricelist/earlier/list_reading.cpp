#include "pricelist/earlier/list_reading.h"

#include <algorithm>
#include <array>

#include "pricelist/earlier/characters.h"
#include "pricelist/earlier/gathered.h"
#include "pricelist/earlier/html.h"
#include "pricelist/earlier/sources.h"
#include "pricelist/names.h"

namespace pricelist {
namespace {

using html::Token;


std::u32string_view trimmed(std::u32string_view s) {
  while (!s.empty() && html::isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && html::isSpace(s.back())) s.remove_suffix(1);
  return s;
}

// An attribute's value as the characters it stands for.
std::optional<std::u32string> valueOf(const Token& t, std::string_view name, PageCharacters& characters) {
  const html::Attribute* a = t.attribute(name);
  if (!a) return std::nullopt;
  return toUtf32(characters.value(a->value));
}

// The gathered text as the pictures draw it: bold and colour, next pieces that look alike there
// as one.
Runs runsOf(const Gathered& text) {
  Runs out;
  for (const TextPiece& piece : text.pieces()) {
    // A look's colour is "#rrggbb" in lower case, or none.
    std::optional<std::uint32_t> colour;
    if (piece.look.colour.size() == 7) {
      std::uint32_t value = 0;
      for (char c : std::string_view(piece.look.colour).substr(1))
        value = value * 16 + static_cast<std::uint32_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
      colour = value;
    }
    if (out.empty() || out.back().bold != piece.look.bold || out.back().colour != colour)
      out.push_back({u"", piece.look.bold, colour});
    out.back().text += piece.text;
  }
  return out;
}

// A tag's name as the looks keep it: in lower case.
std::string lowerName(std::string_view name) {
  std::string out(name);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

// The number of columns a cell spans, by the rules for non-negative integers; 1 for what cannot
// be read.
unsigned spanOf(const Token& t, PageCharacters& characters) {
  std::optional<std::u32string> value = valueOf(t, "colspan", characters);
  if (!value) return 1;
  std::u32string_view v = trimmed(*value);
  unsigned n = 0;
  std::size_t i = 0;
  while (i < v.size() && v[i] >= '0' && v[i] <= '9' && n < 1000) n = n * 10 + (v[i++] - '0');
  return i == 0 || n == 0 ? 1 : n;
}

struct GatheredCell {
  Gathered text;
  std::vector<std::u16string> sources;
  unsigned columns = 1;
};
struct GatheredRow {
  std::vector<GatheredCell> cells;
  bool picture() const {
    return std::any_of(cells.begin(), cells.end(), [](const GatheredCell& c) { return !c.sources.empty(); });
  }
};
struct GatheredTable {
  std::vector<GatheredRow> rows;
};

// The page's body in the order it is read: pieces of text outside its tables, and its outermost
// tables. The text of a table inside a cell goes into that cell.
class PageReader {
 public:
  explicit PageReader(PageCharacters& characters) : characters_(characters) {}

  void take(const Token& t) {
    bool start = t.kind == Token::startTag, end = t.kind == Token::endTag;
    if (t.kind == Token::text) {
      if (!inHead_ && !inTitle_) textTo().text(characters_.text(t.data), look());
      return;
    }
    if (!start && !end) return;
    if (t.is("head")) {
      inHead_ = start;
      return;
    }
    if (t.is("title")) {
      inTitle_ = start && !t.selfClosing;
      return;
    }
    if (t.is("body")) {
      inHead_ = false;
      return;
    }
    if (inHead_) return;
    if (t.is("table")) return start ? openTable() : closeTable();
    if (t.is("tr")) {
      closeCell();
      if (start) openRow();
      return;
    }
    if (t.is("td") || t.is("th")) {
      closeCell();
      if (start) openCell(t);
      return;
    }
    if (t.is("br")) {
      if (start) textTo().lineBreak();
      return;
    }
    if (t.is("img")) {
      if (start && cellOpen()) {
        const html::Attribute* src = t.attribute("src");
        cell().sources.push_back(src ? characters_.value(src->value) : std::u16string());
      }
      return;
    }
    if (isBlock(t.name)) textTo().block();
    std::string name = lowerName(t.name);
    if (start) {
      if (isVoid(name) || t.selfClosing) return;
      // A paragraph ends one that is still open.
      if (name == "p") popTo("p");
      looks_.push_back({std::move(name), lookInside(t, look(), characters_)});
    } else {
      popTo(name);
    }
  }

  // The pieces: texts outside tables and tables, in order.
  struct Piece {
    Gathered text;
    std::optional<GatheredTable> table;
  };
  std::vector<Piece> finish() {
    while (!open_.empty()) closeTable();
    return std::move(pieces_);
  }

 private:
  struct Open {
    GatheredTable table;
    bool rowOpen = false, cellOpen = false;
    std::size_t looks = 0;  // the looks open outside the cell, while one is
  };
  struct Frame {
    std::string name;  // in lower case
    Look look;
  };

  Look look() const { return looks_.empty() ? Look{} : looks_.back().look; }
  // Looks are closed by their own end tag, within the cell or table they opened in.
  std::size_t base() const { return open_.empty() || !open_.back().cellOpen ? tableBase_ : open_.back().looks; }
  void popTo(std::string_view name) {
    for (std::size_t i = looks_.size(); i > base(); --i)
      if (looks_[i - 1].name == name) {
        looks_.resize(i - 1);
        return;
      }
  }

  bool cellOpen() const { return !open_.empty() && open_.back().cellOpen; }
  GatheredCell& cell() { return open_.back().table.rows.back().cells.back(); }
  Gathered& textTo() {
    if (cellOpen()) return cell().text;
    if (!open_.empty()) return discarded_;  // text between a table's cells is no part of the page
    if (pieces_.empty() || pieces_.back().table) pieces_.emplace_back();
    return pieces_.back().text;
  }

  void openTable() {
    if (open_.empty()) tableBase_ = looks_.size();
    open_.emplace_back();
  }
  void closeTable() {
    if (open_.empty()) return;
    closeCell();
    Open done = std::move(open_.back());
    open_.pop_back();
    if (open_.empty()) {
      looks_.resize(std::min(looks_.size(), tableBase_));
      pieces_.push_back({{}, std::move(done.table)});
      return;
    }
    // Its text goes into the cell that holds it, a line for each row, and so do its pictures.
    Gathered lines;
    std::vector<std::u16string> sources;
    for (GatheredRow& row : done.table.rows) {
      Gathered line;
      for (GatheredCell& c : row.cells) {
        line.besides(c.text);
        for (std::u16string& s : c.sources) sources.push_back(std::move(s));
      }
      lines.lineOf(line);
    }
    if (cellOpen()) {
      cell().text.lineOf(lines);
      for (std::u16string& s : sources) cell().sources.push_back(std::move(s));
    }
  }
  void openRow() {
    Open& table = open_.back();
    table.table.rows.emplace_back();
    table.rowOpen = true;
  }
  void openCell(const Token& t) {
    Open& table = open_.back();
    if (!table.rowOpen) openRow();
    table.table.rows.back().cells.emplace_back().columns = spanOf(t, characters_);
    table.cellOpen = true;
    table.looks = looks_.size();
    looks_.push_back({lowerName(t.name), lookInside(t, look(), characters_)});
  }
  void closeCell() {
    if (open_.empty() || !open_.back().cellOpen) return;
    Open& table = open_.back();
    looks_.resize(std::min(looks_.size(), table.looks));
    table.cellOpen = false;
  }

  std::vector<Piece> pieces_;
  std::vector<Open> open_;
  std::vector<Frame> looks_;
  std::size_t tableBase_ = 0;
  PageCharacters& characters_;
  Gathered discarded_;
  bool inHead_ = false, inTitle_ = false;
};

// A table that is not the list's, as lines of text: each row's cells joined by spaces.
void tableAsLines(Gathered& into, const GatheredTable& table) {
  for (const GatheredRow& row : table.rows) {
    Gathered line;
    for (const GatheredCell& c : row.cells) line.besides(c.text);
    into.lineOf(line);
  }
}

ListRow listRow(const GatheredRow& row, std::u16string_view folder, TextCodec& codec) {
  ListRow out;
  for (const GatheredCell& c : row.cells) {
    ListCell& cell = out.cells.emplace_back();
    cell.runs = runsOf(c.text);
    cell.columns = c.columns;
    for (const std::u16string& source : c.sources) {
      SourceTarget target = sourceTarget(source, folder, codec);
      cell.pictures.push_back({target.kind == SourceTarget::file, std::move(target.name)});
    }
  }
  std::size_t texts = static_cast<std::size_t>(
      std::count_if(out.cells.begin(), out.cells.end(), [](const ListCell& c) { return !c.runs.empty(); }));
  out.heading = !row.picture() && texts == 1 && (out.cells.size() == 1 || std::any_of(out.cells.begin(), out.cells.end(), [](const ListCell& c) {
                                                   return !c.runs.empty() && c.columns > 1;
                                                 }));
  return out;
}

bool isEmpty(const ListRow& row) {
  return std::all_of(row.cells.begin(), row.cells.end(),
                     [](const ListCell& c) { return c.runs.empty() && c.pictures.empty(); });
}

}  // namespace

std::u16string plainText(const Runs& runs) {
  std::u16string out;
  for (const TextRun& r : runs) out += r.text;
  return out;
}

std::optional<ListReading> readList(std::string_view bytes, TextCodec& codec, std::u16string_view folder,
                                    std::string* unreadable) {
  CodePage936 gbk(codec, bytes);
  std::optional<ReadableBytes> read = readableBytes(bytes, gbk, unreadable);
  if (!read) return std::nullopt;
  PageCharacters characters(read->encoding, gbk);
  PageReader reader(characters);
  html::Tokenizer tokens(read->bytes());
  while (const Token* t = tokens.next()) reader.take(*t);
  std::vector<PageReader::Piece> pieces = reader.finish();

  auto list = std::find_if(pieces.begin(), pieces.end(), [](const PageReader::Piece& p) {
    return p.table && std::any_of(p.table->rows.begin(), p.table->rows.end(), [](const GatheredRow& r) { return r.picture(); });
  });
  ListReading out;
  Gathered above, below;
  for (auto p = pieces.begin(); p != pieces.end(); ++p) {
    if (p == list) continue;
    Gathered& into = list == pieces.end() || p < list ? above : below;
    if (p->table) tableAsLines(into, *p->table);
    else into.lineOf(p->text);
  }
  out.above = runsOf(above);
  out.below = runsOf(below);
  if (list == pieces.end()) return out;

  const std::vector<GatheredRow>& rows = list->table->rows;
  std::size_t first = 0;
  if (!rows.empty() && !rows[0].picture()) {
    out.header = listRow(rows[0], folder, codec);
    first = 1;
  }
  for (std::size_t i = first; i < rows.size(); ++i) {
    ListRow row = listRow(rows[i], folder, codec);
    if (isEmpty(row)) continue;
    out.pictureRows += rows[i].picture();
    out.rows.push_back(std::move(row));
  }
  return out;
}

}  // namespace pricelist
