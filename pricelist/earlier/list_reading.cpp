#include "pricelist/earlier/list_reading.h"

#include <algorithm>
#include <array>

#include "pricelist/earlier/characters.h"
#include "pricelist/earlier/html.h"
#include "pricelist/earlier/sources.h"
#include "pricelist/names.h"

namespace pricelist {
namespace {

using html::Token;

// How a piece of text looks, as far as the pictures show it.
struct Look {
  bool bold = false;
  std::optional<std::uint32_t> colour;
  bool operator==(const Look&) const = default;
};

char32_t asciiLower(char32_t c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

std::u32string_view trimmed(std::u32string_view s) {
  while (!s.empty() && html::isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && html::isSpace(s.back())) s.remove_suffix(1);
  return s;
}

int hexValue(char32_t c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  c = asciiLower(c);
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  return -1;
}

// A colour as HTML and CSS write it: #RGB, #RRGGBB, rgb(r, g, b), or one of the names word
// processors use. Nothing for what cannot be read, and for the colour of the text as it is
// (Word's "windowtext", "auto", "inherit").
std::optional<std::uint32_t> colourOf(std::u32string_view value) {
  std::u32string v = asciiFolded(trimmed(value));
  if (v.starts_with(U"#")) {
    std::u32string_view digits = std::u32string_view(v).substr(1);
    std::uint32_t rgb = 0;
    for (char32_t c : digits)
      if (hexValue(c) < 0) return std::nullopt;
    if (digits.size() == 6) {
      for (char32_t c : digits) rgb = rgb * 16 + static_cast<std::uint32_t>(hexValue(c));
      return rgb;
    }
    if (digits.size() == 3) {
      for (char32_t c : digits) rgb = rgb * 256 + static_cast<std::uint32_t>(hexValue(c) * 17);
      return rgb;
    }
    return std::nullopt;
  }
  if (v.starts_with(U"rgb(") && v.ends_with(U")")) {
    std::uint32_t rgb = 0;
    int parts = 0;
    std::size_t i = 4;
    while (parts < 3) {
      while (i < v.size() && (html::isSpace(v[i]) || v[i] == ',')) ++i;
      std::size_t start = i;
      unsigned n = 0;
      while (i < v.size() && v[i] >= '0' && v[i] <= '9' && n < 1000) n = n * 10 + (v[i++] - '0');
      if (i == start) return std::nullopt;
      rgb = rgb * 256 + std::min(n, 255u);
      ++parts;
    }
    return rgb;
  }
  struct Named {
    std::u32string_view name;
    std::uint32_t rgb;
  };
  static constexpr std::array<Named, 19> names = {{
      {U"black", 0x000000},  {U"white", 0xFFFFFF}, {U"red", 0xFF0000},    {U"green", 0x008000}, {U"blue", 0x0000FF},
      {U"yellow", 0xFFFF00}, {U"gray", 0x808080},  {U"grey", 0x808080},   {U"silver", 0xC0C0C0}, {U"maroon", 0x800000},
      {U"purple", 0x800080}, {U"fuchsia", 0xFF00FF}, {U"lime", 0x00FF00}, {U"olive", 0x808000}, {U"navy", 0x000080},
      {U"teal", 0x008080},   {U"aqua", 0x00FFFF},  {U"orange", 0xFFA500}, {U"darkred", 0x8B0000},
  }};
  for (const Named& n : names)
    if (v == n.name) return n.rgb;
  return std::nullopt;
}

// An attribute's value as the characters it stands for.
std::optional<std::u32string> valueOf(const Token& t, std::string_view name, PageCharacters& characters) {
  const html::Attribute* a = t.attribute(name);
  if (!a) return std::nullopt;
  return toUtf32(characters.value(a->value));
}

// What an element's tag and its style attribute say of the look of the text inside it.
Look lookInside(const Token& t, Look outer, PageCharacters& characters) {
  Look look = outer;
  std::string_view name = t.name;
  if (t.is("b") || t.is("strong") || t.is("th") ||
      (name.size() == 2 && (name[0] == 'h' || name[0] == 'H') && name[1] >= '1' && name[1] <= '6'))
    look.bold = true;
  if (t.is("font"))
    if (std::optional<std::u32string> colour = valueOf(t, "color", characters))
      if (std::optional<std::uint32_t> rgb = colourOf(*colour)) look.colour = rgb;
  std::optional<std::u32string> style = valueOf(t, "style", characters);
  if (!style) return look;
  // Each declaration by its own name: Word writes "mso-bidi-font-weight", which is no weight.
  std::u32string_view rest = *style;
  while (!rest.empty()) {
    std::size_t end = std::min(rest.find(';'), rest.size());
    std::u32string_view declaration = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 1, rest.size()));
    std::size_t colon = declaration.find(':');
    if (colon == std::u32string_view::npos) continue;
    std::u32string property = asciiFolded(trimmed(declaration.substr(0, colon)));
    std::u32string value = asciiFolded(trimmed(declaration.substr(colon + 1)));
    if (property == U"font-weight") {
      if (value == U"bold" || value == U"bolder" || (value.size() == 3 && value[0] >= '6' && value[0] <= '9'))
        look.bold = true;
      else if (value == U"normal" || value == U"lighter" || (value.size() == 3 && value[0] >= '1' && value[0] <= '5'))
        look.bold = false;
    } else if (property == U"color") {
      if (std::optional<std::uint32_t> rgb = colourOf(value)) look.colour = rgb;
      else if (value == U"windowtext" || value == U"auto" || value == U"inherit") look.colour.reset();
    }
  }
  return look;
}

bool isVoid(std::string_view name) {
  for (std::string_view v : {"br", "img", "hr", "meta", "link", "input", "col", "area", "base", "wbr", "param", "source",
                             "embed", "track"})
    if (html::sameName(name, v)) return true;
  return false;
}

// Elements that begin a line of their own, as a reader sees the page.
bool isBlock(std::string_view name) {
  for (std::string_view b : {"p", "div", "li", "ul", "ol", "h1", "h2", "h3", "h4", "h5", "h6", "hr", "pre", "blockquote",
                             "center", "dd", "dt", "dl", "address", "caption"})
    if (html::sameName(name, b)) return true;
  return false;
}

// A tag's name as the looks keep it: in lower case.
std::string lowerName(std::string_view name) {
  std::string out(name);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

// Text gathered character by character with its look, spaces run together as a reader sees them;
// trimmed into runs at the end.
class Gathered {
 public:
  void text(std::u32string_view s, const Look& look) {
    for (char32_t c : s) {
      if (html::isSpace(c)) {
        space_ = !chars_.empty() && chars_.back().c != u'\n';
        continue;
      }
      if (!isTextCharacter(c)) continue;
      if (block_) breakLine();
      // A space between two looks takes the one of the text before it.
      if (space_) put(u' ', chars_.back().look);
      space_ = false;
      if (c < 0x10000) {
        put(static_cast<char16_t>(c), look);
      } else {
        put(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)), look);
        put(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)), look);
      }
    }
  }
  void lineBreak() {
    put(u'\n', {});
    space_ = block_ = false;
  }
  // A block begins or ends: what follows starts a line of its own, once there is text.
  void block() {
    block_ = !chars_.empty() && chars_.back().c != u'\n';
    space_ = false;
  }
  void lineOf(const Gathered& other) {
    if (other.chars_.empty()) return;
    if (!chars_.empty()) breakLine();
    chars_.insert(chars_.end(), other.chars_.begin(), other.chars_.end());
    space_ = block_ = false;
  }
  // The other's text after this one's on the same line, a space between them.
  void besides(const Gathered& other) {
    if (other.chars_.empty()) return;
    if (!chars_.empty() && chars_.back().c != u'\n') put(u' ', chars_.back().look);
    chars_.insert(chars_.end(), other.chars_.begin(), other.chars_.end());
    space_ = block_ = false;
  }

  // Blanks at either end of each line left out, and blank lines at either end of all.
  Runs runs() const {
    auto blank = [](char16_t c) { return c == u' ' || c == 0xA0; };
    std::vector<Char> kept;
    std::size_t lineStart = 0;
    auto endLine = [&](std::size_t end) {
      std::size_t b = lineStart, e = end;
      while (b < e && blank(chars_[b].c)) ++b;
      while (e > b && blank(chars_[e - 1].c)) --e;
      if (!kept.empty() || b < e) {
        kept.insert(kept.end(), chars_.begin() + static_cast<std::ptrdiff_t>(b), chars_.begin() + static_cast<std::ptrdiff_t>(e));
        kept.push_back({u'\n', {}});
      }
    };
    for (std::size_t i = 0; i < chars_.size(); ++i)
      if (chars_[i].c == u'\n') {
        endLine(i);
        lineStart = i + 1;
      }
    endLine(chars_.size());
    while (!kept.empty() && kept.back().c == u'\n') kept.pop_back();
    Runs out;
    for (const Char& ch : kept) {
      // A line break takes the look of the text before it: it has none of its own.
      if (out.empty() || (ch.c != u'\n' && (out.back().bold != ch.look.bold || out.back().colour != ch.look.colour)))
        out.push_back({u"", ch.c == u'\n' && !out.empty() ? out.back().bold : ch.look.bold,
                       ch.c == u'\n' && !out.empty() ? out.back().colour : ch.look.colour});
      out.back().text += ch.c;
    }
    return out;
  }

 private:
  struct Char {
    char16_t c;
    Look look;
  };
  void put(char16_t c, const Look& look) { chars_.push_back({c, look}); }
  void breakLine() {
    if (!chars_.empty() && chars_.back().c != u'\n') put(u'\n', {});
    block_ = false;
  }
  std::vector<Char> chars_;
  bool space_ = false, block_ = false;
};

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
    cell.runs = c.text.runs();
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
  out.above = above.runs();
  out.below = below.runs();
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
