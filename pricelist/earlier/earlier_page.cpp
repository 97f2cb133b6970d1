#include "pricelist/earlier/earlier_page.h"

#include <algorithm>
#include <cstdint>

#include "pricelist/earlier/html.h"
#include "pricelist/names.h"

namespace pricelist {
namespace {

using html::Token;

// What the reader tells elements apart by, told once for each tag.
enum class Element { other, table, row, cell, lineBreak, image, block, formatting, font, head, body };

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
    case packed("b"): case packed("i"): case packed("u"): case packed("s"): case packed("em"): case packed("strong"):
    case packed("strike"):
      return formatting;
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
long spanOf(const Token& t, std::string_view attribute, PageCharacters& characters) {
  const html::Attribute* a = t.attribute(attribute);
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

struct OpenTable {
  std::optional<std::size_t> row;  // into the rows found
  bool cellOpen = false;
  TableCell cell;
  CellText text;
  long coveredRows = 0;  // rows below that a rowspan reaches into
};

// Inline markup that changes how a text looks: bold, italics, underlines, colours. Word and WPS
// name a font in nearly every cell, which a reader does not see as formatting of the seller's.
bool isFormatting(const Token& t, Element element, PageCharacters& characters) {
  if (t.kind != Token::startTag) return false;
  if (element == Element::formatting) return true;
  if (element == Element::font && t.attribute("color")) return true;
  if (t.attributes.empty()) return false;
  const html::Attribute* style = t.attribute("style");
  if (!style) return false;
  // The properties' names are ASCII: a character beyond it, or one a reference gives, is none
  // of theirs.
  std::string lower;
  if (style->value.find('&') == std::string_view::npos) {
    lower = style->value;
  } else {
    for (char16_t c : characters.value(style->value)) lower += c < 0x80 ? static_cast<char>(c) : '\x80';
  }
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  for (std::string_view property : {"color", "font-weight", "font-style", "text-decoration"})
    for (std::size_t at = lower.find(property); at != std::string::npos; at = lower.find(property, at + 1))
      // "mso-bidi-font-weight" is Word's own, for right-to-left text.
      if (at == 0 || lower[at - 1] == ';' || html::isSpace(static_cast<unsigned char>(lower[at - 1]))) return true;
  return false;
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
  RowReader(RowSink* sink, PageCharacters& characters) : sink_(sink), characters_(characters) {}

  PageText finish(std::size_t end) {
    while (!open_.empty()) closeTable(end);
    outsideText_.finish(outside_.emplace_back());
    handOver();
    PageText page;
    page.rows = std::move(rows_);
    page.outside = std::move(outside_);
    return page;
  }

  void take(const Token& t) {
    bool start = t.kind == Token::startTag, end = t.kind == Token::endTag;
    Element element = start || end ? elementOf(t.name) : Element::other;
    if (element == Element::table) {
      if (start) {
        if (!open_.empty() && open_.back().cellOpen) open_.back().cell.irregular = true;
        if (open_.empty()) outsideText_.finish(outside_.emplace_back());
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
      if (end) return;
      if (!table.row) openRow(table);
      table.cellOpen = true;
      openCell(table.cell);
      table.cell.begin = t.end;
      table.text.clear();
      long columns = spanOf(t, "colspan", characters_), rows = spanOf(t, "rowspan", characters_);
      if (columns != 1 || rows != 1) table.cell.irregular = true;
      if (rows != 1) table.coveredRows = std::max(table.coveredRows, rows == 0 ? 100000 : rows - 1);
      return;
    }
    if (!table.cellOpen) return;
    if (isFormatting(t, element, characters_)) table.cell.formatted = true;
    if (element == Element::image) {
      if (start) {
        std::u16string& source = table.cell.sources.emplace_back(spare(spareSources_));
        source.clear();
        if (const html::Attribute* src = t.attribute("src")) characters_.appendValue(source, src->value);
      }
      return;
    }
    takeText(table.text, t, element, characters_);
  }

 private:
  // The head's title is no text of the body; a page without <body> has text from its start.
  void takeOutside(const Token& t, Element element) {
    if (element == Element::head) inHead_ = t.kind == Token::startTag;
    if (element == Element::body) inHead_ = false;
    if (!inHead_) takeText(outsideText_, t, element, characters_);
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
    row.covered = table.coveredRows > 0;
    if (table.coveredRows > 0) --table.coveredRows;
    table.row = handed_ + rows_.size() - 1;
  }

  void openCell(TableCell& cell) {
    cell = spare(spareCells_);
    cell.text.clear();
    cell.irregular = cell.formatted = false;
  }

  // The open cell ends where `at` begins.
  void closeCell(OpenTable& table, std::size_t at) {
    if (!table.cellOpen) return;
    table.cellOpen = false;
    table.text.finish(table.cell.text);
    table.cell.end = at;
    std::vector<TableCell>& cells = rows_[*table.row - handed_].cells;
    cells.push_back(std::move(table.cell));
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
  bool inHead_ = false;
};

PageText readWith(ReadableBytes read, CodePage936& gbk, RowSink* sink) {
  PageCharacters characters(read.encoding, gbk);
  RowReader reader(sink, characters);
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
