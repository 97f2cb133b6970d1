#include "pricelist/earlier/earlier_page.h"

#include <algorithm>
#include <cstdint>

#include "pricelist/earlier/gathered.h"
#include "pricelist/earlier/html.h"
#include "pricelist/names.h"

namespace pricelist {
namespace {

using html::Token;

// What the reader tells elements apart by, told once for each tag.
// unshown: a look the clean markup the texts are written back in has no form for (struck
// through, raised, lowered), which the seller is told of.
enum class Element { other, table, row, cell, lineBreak, image, block, formatting, unshown, font, head, body };

// A name of up to eight letters as one number, its letters in lower case.
constexpr std::uint64_t packed(std::string_view name) {
  std::uint64_t key = 0;
  for (char c : name) key = key << 8 | static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return key;
}

// Every tag's name is looked up: as one number, compared with those of the reader's elements.
Element elementOf(std::string_view name) {
  using enum Element;
  if (name.size() > 8) {
    return html::sameName(name, "blockquote") || html::sameName(name, "figcaption") ? block : other;
  }
  switch (packed(name)) {
    case packed("td"): case packed("th"): return cell;
    case packed("tr"): return row;
    case packed("p"): case packed("div"): case packed("h1"): case packed("h2"): case packed("h3"): case packed("h4"):
    case packed("h5"): case packed("h6"): case packed("li"): case packed("ul"): case packed("ol"): case packed("dl"):
    case packed("dt"): case packed("dd"): case packed("hr"): case packed("pre"): case packed("nav"): case packed("form"):
    case packed("main"): case packed("aside"): case packed("center"): case packed("header"): case packed("footer"):
    case packed("figure"): case packed("address"): case packed("section"): case packed("article"):
    case packed("caption"): case packed("fieldset"):
      return block;
    case packed("b"): case packed("i"): case packed("u"): case packed("em"): case packed("strong"): case packed("ins"):
      return formatting;
    case packed("s"): case packed("strike"): case packed("del"): case packed("sup"): case packed("sub"):
      return unshown;
    case packed("br"): return lineBreak;
    case packed("img"): return image;
    case packed("font"): return font;
    case packed("head"): case packed("title"): return head;
    case packed("body"): return body;
    case packed("table"): return table;
    default: return other;
  }
}

// Bytes that stand in a text as they are, in the new page's form too: ASCII that is neither a
// space, a control nor one of the markup's characters.
bool standsAsItIs(unsigned char b) { return b > ' ' && b < 0x7F && b != '&' && b != '<' && b != '>'; }

// A cell's text as a reader sees it, in the new page's form, made from the bytes of its text
// tokens: what stands as it is (ASCII, and GB2312 in a GBK page) is copied, the rest decoded
// character by character. Its lines are gathered in one buffer, which keeps its room from one
// cell to the next.
class CellText {
 public:
  void text(std::string_view raw, PageCharacters& characters) {
    const bool gbk = characters.encoding() == Encoding::gbk;
    for (std::size_t i = 0; i < raw.size();) {
      unsigned char b = static_cast<unsigned char>(raw[i]);
      if (standsAsItIs(b) || (gbk && b >= 0x80 && startsGb2312(raw, i))) {
        // A run of them, taken at once.
        std::size_t end = i;
        for (;;) {
          if (end < raw.size() && standsAsItIs(static_cast<unsigned char>(raw[end])))
            ++end;
          else if (gbk && end < raw.size() && static_cast<unsigned char>(raw[end]) >= 0x80 && startsGb2312(raw, end))
            end += 2;
          else
            break;
        }
        visible();
        chars_.append(raw, i, end - i);
        i = end;
      } else if (b == '&') {
        html::Reference r = html::reference(raw, i + 1, false);
        if (r.end == i + 1) {
          visible();
          chars_ += "&amp;";
          ++i;
        } else {
          character(r.code, characters);
          i = r.end;
        }
      } else if (b < 0x80) {
        // "<" and ">", spaces, and the controls, which the page can hold none of.
        if (html::isSpace(b)) {
          space_ = chars_.size() > lineStart_;
        } else if (b == '<' || b == '>') {
          visible();
          chars_ += b == '<' ? "&lt;" : "&gt;";
        }
        ++i;
      } else if (!gbk) {
        // A character of a UTF-8 page, which the new page holds as its GBK bytes when GB2312 has it.
        std::size_t width = 1;
        char32_t code = PageCharacters::utf8(raw, i, width);
        char pair[2];
        if (characters.gb2312(code, pair)) {
          visible();
          chars_.append(pair, 2);
        } else {
          character(code, characters);
        }
        i += width;
      } else {
        std::size_t width = characters.width(raw, i);
        character(characters.decode(raw.substr(i, width)), characters);
        i += width;
      }
    }
  }
  void lineBreak() { breakLine(); }
  void block() {
    block_ = true;
    space_ = false;
  }
  // The text into `out`, in the room it has: blanks at either end of each line left out and blank
  // lines at either end of it. The buffer is emptied for the next cell.
  void finish(Text& out) {
    // One line without blanks at its ends, as most cells hold: the text as it is.
    if (lineEnds_.empty() && !endsInBlank(chars_)) {
      out.swap(chars_);
      clear();
      return;
    }
    lineEnds_.push_back(chars_.size());
    std::string_view all = chars_;
    constexpr std::string_view nbsp = "&nbsp;";
    auto line = [&](std::size_t i) {
      std::size_t b = i == 0 ? 0 : lineEnds_[i - 1], e = lineEnds_[i];
      for (;;) {
        if (b < e && all[b] == ' ') ++b;
        else if (all.substr(b, e - b).starts_with(nbsp)) b += nbsp.size();
        else break;
      }
      for (;;) {
        if (e > b && all[e - 1] == ' ') --e;
        else if (all.substr(b, e - b).ends_with(nbsp)) e -= nbsp.size();
        else break;
      }
      return all.substr(b, e - b);
    };
    std::size_t first = 0, last = lineEnds_.size();
    while (first < last && line(first).empty()) ++first;
    while (last > first && line(last - 1).empty()) --last;
    out.clear();
    if (last - first == 1) {
      out = line(first);
    } else {
      for (std::size_t i = first; i < last; ++i) {
        if (i > first) out += pricelist::lineBreak;
        out += line(i);
      }
    }
    clear();
  }
  void clear() {
    chars_.clear();
    lineEnds_.clear();
    lineStart_ = 0;
    space_ = block_ = false;
  }

 private:
  // Whether the text begins or ends with a blank: a space, or a no-break space's reference.
  static bool endsInBlank(std::string_view text) {
    constexpr std::string_view nbsp = "&nbsp;";
    return !text.empty() && (text.front() == ' ' || text.back() == ' ' || text.starts_with(nbsp) || text.ends_with(nbsp));
  }
  static bool startsGb2312(std::string_view raw, std::size_t at) {
    return at + 1 < raw.size() && isGb2312(static_cast<unsigned char>(raw[at]), static_cast<unsigned char>(raw[at + 1]));
  }
  // A character of the text from a reference or beyond ASCII: a space, none the page can hold,
  // or one to write in the new page's form.
  void character(char32_t code, PageCharacters& characters) {
    if (html::isSpace(code)) {
      space_ = chars_.size() > lineStart_;
    } else if (isTextCharacter(code)) {
      visible();
      characters.appendForm(chars_, code);
    }
  }
  // Before a character that shows: the line the block before it ends, the space before it.
  void visible() {
    if (block_ && chars_.size() > lineStart_) breakLine();
    block_ = false;
    if (space_) chars_ += ' ';
    space_ = false;
  }
  void breakLine() {
    lineEnds_.push_back(chars_.size());
    lineStart_ = chars_.size();
    space_ = false;
    block_ = false;
  }
  Text chars_;                         // every line, one after the other, in the new page's form
  std::vector<std::size_t> lineEnds_;  // where each line but the last ends
  std::size_t lineStart_ = 0;          // where the last one begins
  bool space_ = false, block_ = false;
};

// The rules for parsing a non-negative integer; a span that cannot be read is 1.
long spanOf(const html::Attribute* a, PageCharacters& characters) {
  if (!a) return 1;
  std::u16string resolved;
  std::u16string_view value;
  std::string_view raw = a->value;
  bool plain = raw.find('&') == std::string_view::npos;
  if (!plain) value = resolved = characters.value(raw);
  auto at = [&](std::size_t i) -> char32_t { return plain ? static_cast<unsigned char>(raw[i]) : value[i]; };
  std::size_t size = plain ? raw.size() : value.size();
  std::size_t i = 0;
  while (i < size && html::isSpace(at(i))) ++i;
  if (i < size && at(i) == '+') ++i;
  long n = 0;
  std::size_t digits = i;
  while (i < size && at(i) >= '0' && at(i) <= '9' && n < 100000) n = n * 10 + static_cast<long>(at(i++) - '0');
  return i == digits ? 1 : n;
}

// A cell's columns and rows, its attributes gone through once.
std::pair<long, long> spansOf(const Token& t, PageCharacters& characters) {
  const html::Attribute *columns = nullptr, *rows = nullptr;
  for (const html::Attribute& a : t.attributes)
    if (a.name.size() == 7) {
      if (!columns && html::sameName(a.name, "colspan")) columns = &a;
      else if (!rows && html::sameName(a.name, "rowspan")) rows = &a;
    }
  return {spanOf(columns, characters), spanOf(rows, characters)};
}

struct OpenTable {
  std::optional<std::size_t> row;  // into the rows found
  bool cellOpen = false;  // the last cell of its row
  CellText text;
  std::optional<Look> cellLook;  // what the open cell's own tag gives its text, where it gives one
  // The grid: per column, the rows below the open one that a cell above reaches into; the
  // columns the open row's cells take; the next free one.
  std::vector<long> reaching;
  std::vector<bool> taken;
  std::size_t column = 0;
  bool reachingAny = false;  // some column's count of rows reached into is above 0
};

// What a style attribute says of the look: whether it formats the text, and whether it names a
// face, which leaves the face of the cell's plain text unknown.
struct StyleSays {
  bool formats = false, faced = false, unshown = false;
};

// The answers for the class and style attributes met so far, by their values as written: a
// word processor writes the same few in cell after cell. Only the first few values are kept.
class Answers {
 public:
  template <class T, class Ask>
  static T of(std::vector<std::pair<std::string, T>>& known, std::string_view value, const Ask& ask) {
    for (const auto& [v, answer] : known)
      if (v == value) return answer;
    T answer = ask();
    if (known.size() < 64) known.emplace_back(std::string(value), answer);
    return answer;
  }
  // The style sheet read more: what its classes say may differ now.
  void clear() {
    classes.clear();
    styles.clear();
  }
  std::vector<std::pair<std::string, bool>> classes;
  std::vector<std::pair<std::string, StyleSays>> styles;
};

StyleSays styleSays(std::string_view value, PageCharacters& characters, const StyleSheet& sheet) {
  // The properties' names are ASCII: a character beyond it, or one a reference gives, is none
  // of theirs.
  std::string resolved;
  std::string_view declarations = value;
  if (declarations.find('&') != std::string_view::npos) {
    for (char16_t c : characters.value(declarations)) resolved += c < 0x80 ? static_cast<char>(c) : '\x80';
    declarations = resolved;
  }
  static constexpr std::string_view formatting[] = {"color", "font-weight", "font-style", "text-decoration", "font-size",
                                                    "background", "mso-highlight"};
  bool face = false, formats = false, unshown = false;
  // Each declaration's property, by the start of its name ("mso-bidi-font-weight" is Word's own,
  // for right-to-left text, and no weight of the text's).
  for (std::size_t at = 0; at < declarations.size();) {
    std::size_t end = std::min(declarations.find(';', at), declarations.size());
    std::string_view d = declarations.substr(at, end - at);
    at = end + 1;
    std::size_t b = 0;
    while (b < d.size() && html::isSpace(static_cast<unsigned char>(d[b]))) ++b;
    std::size_t colon = d.find(':', b);
    std::string_view name = d.substr(b, colon == std::string_view::npos ? 0 : colon - b);
    std::string_view value = colon == std::string_view::npos ? std::string_view() : d.substr(colon + 1);
    while (!name.empty() && html::isSpace(static_cast<unsigned char>(name.back()))) name.remove_suffix(1);
    auto valueHas = [&](std::string_view word) {
      for (std::size_t i = 0; i + word.size() <= value.size(); ++i)
        if (html::sameName(value.substr(i, word.size()), word)) return true;
      return false;
    };
    if ((name.size() >= 15 && html::sameName(name.substr(0, 15), "text-decoration") && valueHas("line-through")) ||
        (html::sameName(name, "vertical-align") && (valueHas("super") || valueHas("sub"))))
      unshown = true;
    for (std::string_view property : formatting)
      if (name.size() >= property.size() && html::sameName(name.substr(0, property.size()), property)) formats = true;
    if (name.size() >= 11 && html::sameName(name.substr(name.size() - 11), "font-family")) face = true;
  }
  if (formats || !face) return {formats, false, unshown};
  // A face other than the one the page's style sheet gives its text is the seller's, and so is
  // one on a page without a style sheet's face, as the program's own pages write only those.
  if (sheet.common().font.empty()) return {true, true, unshown};
  Look look;
  addDeclarations(look, toUtf32(characters.value(value)));
  return {!look.font.empty() && look.font != sheet.common().font, true, unshown};
}

// Inline markup that changes how a text looks: bold, italics, underlines, colours. Word and WPS
// name a font in nearly every cell, which a reader does not see as formatting of the seller's;
// `faced` tells of such a face, that the face of the cell's plain text is not known.
// The cell's `faced` and `unshown` take what the tag says of them.
bool formattingAttributes(const Token& t, Element element, PageCharacters& characters, const StyleSheet& sheet,
                          Answers& answers, TableCell& cell);

inline bool isFormatting(const Token& t, Element element, PageCharacters& characters, const StyleSheet& sheet,
                         Answers& answers, TableCell& cell) {
  if (t.kind != Token::startTag) return false;
  if (element == Element::formatting) return true;
  if (element == Element::unshown) cell.unshown = true;
  return !t.attributes.empty() && formattingAttributes(t, element, characters, sheet, answers, cell);
}

// What a start tag's attributes say of the look.
bool formattingAttributes(const Token& t, Element element, PageCharacters& characters, const StyleSheet& sheet,
                          Answers& answers, TableCell& cell) {
  if (!sheet.empty())
    if (const html::Attribute* classes = t.attribute("class");
        classes && Answers::of(answers.classes, classes->value,
                               [&] { return sheet.formats(characters.value(classes->value)); }))
      return true;
  if (element == Element::font) {
    if (t.attribute("color") || t.attribute("size")) return true;
    if (t.attribute("face")) cell.faced = true;
  }
  if (t.is("a") && t.attribute("href")) return true;
  const html::Attribute* style = t.attribute("style");
  if (!style) return false;
  StyleSays says = Answers::of(answers.styles, style->value, [&] { return styleSays(style->value, characters, sheet); });
  if (says.faced) cell.faced = true;
  if (says.unshown) cell.unshown = true;
  return says.formats;
}

void takeText(CellText& text, const Token& t, Element element, PageCharacters& characters) {
  if (t.kind == Token::text) {
    text.text(t.data, characters);
  } else if (element == Element::lineBreak) {
    text.lineBreak();
  } else if (element == Element::block) {
    text.block();
  }
}

// The rows of a page's tables from its tokens. Without a sink it keeps them all; with one, each
// row goes to it once it and every row begun before it are read, and its room comes back for the
// rows to come: the page's rows never stand in memory all at once.
class RowReader {
 public:
  RowReader(RowSink* sink, PageCharacters& characters, std::string_view bytes)
      : sink_(sink), characters_(characters), outsideParagraphs_(&sheet_), bytes_(bytes) {}

  PageText finish(std::size_t end) {
    while (!open_.empty()) closeTable(end);
    outsideText_.finish(outside_.emplace_back());
    paragraphs_.push_back(outsideParagraphs_.finish());
    handOver();
    PageText page;
    page.rows = std::move(rows_);
    page.outside = std::move(outside_);
    page.paragraphs = std::move(paragraphs_);
    page.common = sheet_.common();
    return page;
  }

  // Most tokens are text, or tags of no element of the reader's: they are told apart here, and
  // each kind of work has a function of its own, so that a token pays only for its own.
  void take(const Token& t) {
    if (t.kind != Token::startTag && t.kind != Token::endTag) {
      // The classes of the page's style sheets, wherever they stand, give texts their looks.
      if (t.kind == Token::rawText && styleOpen_) readStyle(t.data);
      if (open_.empty()) {
        takeOutside(t, Element::other);
      } else if (OpenTable& table = open_.back(); table.cellOpen && t.kind == Token::text) {
        table.text.text(t.data, characters_);
      }
      return;
    }
    takeTag(t);
  }

 private:
  void readStyle(std::string_view sheet) {
    sheet_.read(sheet, characters_);
    answers_.clear();
  }

  void takeTag(const Token& t) {
    bool start = t.kind == Token::startTag;
    if (t.name.size() == 5 && t.is("style")) styleOpen_ = start && !t.selfClosing;
    Element element = elementOf(t.name);
    if (element == Element::table) {
      if (start) {
        if (!open_.empty() && open_.back().cellOpen) cellOf(open_.back()).irregular = true;
        if (open_.empty()) {
          outsideText_.finish(outside_.emplace_back());
          paragraphs_.push_back(outsideParagraphs_.finish());
        }
        open_.emplace_back();
      } else if (!open_.empty()) {
        closeTable(t.begin);
        handOver();
      }
      return;
    }
    if (open_.empty()) {
      takeOutside(t, element);
      return;
    }
    OpenTable& table = open_.back();
    if (element == Element::row) {
      closeCell(table, t.begin);
      table.row.reset();
      handOver();
      if (start) openRow(table);
      return;
    }
    if (element == Element::cell) {
      closeCell(table, t.begin);
      if (start) startCell(table, t);
      return;
    }
    if (!table.cellOpen) return;
    TableCell& cell = cellOf(table);
    if (element == Element::image) {
      // A picture has no look of a text's.
      if (start) takePicture(cell, t);
      return;
    }
    if (isFormatting(t, element, characters_, sheet_, answers_, cell)) cell.formatted = true;
    takeText(table.text, t, element, characters_);
  }

  void startCell(OpenTable& table, const Token& t) {
    if (!table.row) openRow(table);
    table.cellOpen = true;
    TableCell& cell = openCell(table);
    cell.begin = t.end;
    table.text.clear();
    auto [columns, rows] = spansOf(t, characters_);
    place(table, static_cast<std::size_t>(std::clamp(columns, 1L, 1000L)), rows);
    table.cellLook.reset();
    if (isFormatting(t, Element::cell, characters_, sheet_, answers_, cell)) {
      cell.formatted = true;
      table.cellLook = lookInside(t, {}, characters_, &sheet_);
    }
  }

  void takePicture(TableCell& cell, const Token& t) {
    std::u16string& source = cell.sources.emplace_back(spare(spareSources_));
    source.clear();
    if (const html::Attribute* src = t.attribute("src")) characters_.appendValue(source, src->value);
    if (cell.sources.size() == 1) cell.size = shownSize(t, characters_);
  }

  // The head's title is no text of the body; a page without <body> has text from its start.
  void takeOutside(const Token& t, Element element) {
    if (element == Element::head) inHead_ = t.kind == Token::startTag;
    if (element == Element::body) inHead_ = false;
    if (!inHead_) takeText(outsideText_, t, element, characters_);
    outsideParagraphs_.take(t, characters_);
  }

  // The open cell's place in the grid: the first column no cell takes yet, `columns` from there,
  // and the rows below it reaches into.
  void place(OpenTable& table, std::size_t columns, long rows) {
    while (table.column < table.taken.size() && table.taken[table.column]) ++table.column;
    TableCell& cell = cellOf(table);
    cell.column = table.column;
    cell.columns = columns;
    cell.rows = rows == 0 ? 0 : static_cast<std::size_t>(rows);
    std::size_t end = table.column + columns;
    if (table.taken.size() < end) table.taken.resize(end);
    if (table.reaching.size() < end) table.reaching.resize(end);
    for (std::size_t c = table.column; c < end; ++c) {
      table.taken[c] = true;
      if (rows != 1) {
        table.reaching[c] = std::max(table.reaching[c], rows == 0 ? 100000 : rows - 1);
        table.reachingAny = true;
      }
    }
    table.column = end;
  }

  // One of the spare things, with the room it had, or a new one.
  template <class T>
  static T spare(std::vector<T>& spares) {
    if (spares.empty()) return T();
    T t = std::move(spares.back());
    spares.pop_back();
    return t;
  }

  void openRow(OpenTable& table) {
    TableRow& row = rows_.emplace_back(spare(spareRows_));
    // Rows mostly have as many cells as the one before.
    row.cells.reserve(lastCells_);
    row.nested = open_.size() > 1;
    row.table = outside_.size() - 1;
    row.coveredColumns.clear();
    table.column = 0;
    // Most tables have no cell that reaches into the rows below.
    if (table.reachingAny) {
      table.taken.assign(table.reaching.size(), false);
      table.reachingAny = false;
      for (std::size_t c = 0; c < table.reaching.size(); ++c)
        if (table.reaching[c] > 0) {
          table.reachingAny |= --table.reaching[c] > 0;
          table.taken[c] = true;
          row.coveredColumns.push_back(c);
        }
    } else if (!table.taken.empty()) {
      std::fill(table.taken.begin(), table.taken.end(), false);
    }
    row.covered = !row.coveredColumns.empty();
    table.row = handed_ + rows_.size() - 1;
  }

  // The open cell stands last in its row.
  TableCell& cellOf(OpenTable& table) { return rows_[*table.row - handed_].cells.back(); }

  TableCell& openCell(OpenTable& table) {
    std::vector<TableCell>& cells = rows_[*table.row - handed_].cells;
    TableCell& cell = spareCells_.empty() ? cells.emplace_back() : cells.emplace_back(std::move(spareCells_.back()));
    if (!spareCells_.empty()) spareCells_.pop_back();
    cell.text.clear();
    cell.size = {};
    cell.pieces.clear();
    cell.irregular = cell.formatted = cell.faced = cell.unshown = false;
    return cell;
  }

  // The open cell ends where `at` begins.
  void closeCell(OpenTable& table, std::size_t at) {
    if (!table.cellOpen) return;
    table.cellOpen = false;
    std::vector<TableCell>& cells = rows_[*table.row - handed_].cells;
    TableCell& cell = cells.back();
    table.text.finish(cell.text);
    cell.end = at;
    // Only a cell that looks otherwise than plain text is read once more, for its looks.
    if (cell.formatted && !cell.text.empty()) {
      cell.pieces = gatherMarkup(bytes_.substr(cell.begin, at - cell.begin), table.cellLook ? *table.cellLook : Look(),
                                 characters_, &sheet_);
      if (!anyLook(cell.pieces)) cell.pieces.clear();
    }
    lastCells_ = cells.size();
  }

  void closeTable(std::size_t at) {
    closeCell(open_.back(), at);
    open_.pop_back();
  }

  // The rows at the front that are read to their end go to the sink, and then back to the spares.
  void handOver() {
    if (!sink_) return;
    std::size_t done = 0;
    auto open = [&](std::size_t row) {
      return std::any_of(open_.begin(), open_.end(), [&](const OpenTable& t) { return t.row == row; });
    };
    for (; done < rows_.size() && !open(handed_ + done); ++done) {
      TableRow& row = rows_[done];
      sink_->take(row);
      for (TableCell& cell : row.cells) {
        for (std::u16string& source : cell.sources) spareSources_.push_back(std::move(source));
        cell.sources.clear();
        spareCells_.push_back(std::move(cell));
      }
      row.cells.clear();
      spareRows_.push_back(std::move(row));
    }
    rows_.erase(rows_.begin(), rows_.begin() + static_cast<std::ptrdiff_t>(done));
    handed_ += done;
  }

  RowSink* sink_;
  PageCharacters& characters_;
  std::vector<OpenTable> open_;
  std::vector<TableRow> rows_;  // from row number handed_ on
  std::size_t handed_ = 0;      // rows gone to the sink
  std::size_t lastCells_ = 0;   // cells of the row read last
  std::vector<TableRow> spareRows_;
  std::vector<TableCell> spareCells_;
  std::vector<std::u16string> spareSources_;
  std::vector<Text> outside_;
  CellText outsideText_;
  std::vector<std::vector<Paragraph>> paragraphs_;
  StyleSheet sheet_;
  Answers answers_;
  Paragraphs outsideParagraphs_;
  std::string_view bytes_;
  bool inHead_ = false, styleOpen_ = false;
};

PageText readWith(ReadableBytes read, CodePage936& gbk, RowSink* sink) {
  PageCharacters characters(read.encoding, gbk);
  RowReader reader(sink, characters, read.bytes());
  std::string_view bytes = read.bytes();
  html::Tokenizer tokens(bytes);
  while (const Token* t = tokens.next()) reader.take(*t);
  PageText page = reader.finish(bytes.size());
  page.read = std::move(read);
  return page;
}

}  // namespace

std::vector<Text> lines(std::string_view text) {
  std::vector<Text> out;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = std::min(text.find(lineBreak, start), text.size());
    out.emplace_back(text.substr(start, end - start));
    start = end + lineBreak.size();
  }
  return out;
}

std::optional<PageText> readEarlierPage(std::string_view bytes, TextCodec& codec, std::string* unreadable, RowSink* rows) {
  CodePage936 gbk(codec, bytes);
  std::optional<ReadableBytes> read = readableBytes(bytes, gbk, unreadable);
  if (!read) return std::nullopt;
  return readWith(std::move(*read), gbk, rows);
}

PageText readGbkPage(std::string_view bytes, TextCodec& codec) {
  CodePage936 gbk(codec, bytes);
  return readWith(readableGbk(bytes, gbk), gbk, nullptr);
}

PageText readBytes(ReadableBytes bytes, TextCodec& codec) {
  CodePage936 gbk(codec, bytes.bytes());
  return readWith(std::move(bytes), gbk, nullptr);
}

}  // namespace pricelist
