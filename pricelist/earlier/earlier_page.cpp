#include "pricelist/earlier/earlier_page.h"

#include <algorithm>
#include <span>

#include "pricelist/earlier/html.h"
#include "pricelist/names.h"

namespace pricelist {
namespace {

using html::Token;

char32_t asciiLower(char32_t c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

std::u32string folded(std::u32string_view s) {
  std::u32string out(s);
  for (char32_t& c : out) c = asciiLower(c);
  return out;
}

// WHATWG's decoder: a byte sequence that is no character gives one U+FFFD.
std::u32string decodeUtf8(std::string_view bytes, bool* valid = nullptr) {
  std::u32string out;
  out.reserve(bytes.size());
  if (valid) *valid = true;
  for (std::size_t i = 0; i < bytes.size();) {
    unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      out += b;
      ++i;
      continue;
    }
    std::size_t need = 0;
    char32_t code = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
      need = 1;
      code = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      need = 2;
      code = b & 0x0F;
      if (b == 0xE0) low = 0xA0;
      if (b == 0xED) high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      need = 3;
      code = b & 0x07;
      if (b == 0xF0) low = 0x90;
      if (b == 0xF4) high = 0x8F;
    }
    std::size_t j = i + 1;
    bool ok = need > 0;
    for (std::size_t k = 0; ok && k < need; ++k, ++j) {
      if (j >= bytes.size()) {
        ok = false;
        break;
      }
      unsigned char t = static_cast<unsigned char>(bytes[j]);
      if (t < low || t > high) {
        ok = false;
        break;
      }
      low = 0x80;
      high = 0xBF;
      code = (code << 6) | (t & 0x3F);
    }
    if (ok) {
      out += code;
      i = j;
    } else {
      out += 0xFFFD;
      if (valid) *valid = false;
      i = std::max(i + 1, j);  // the bytes that began a character, up to the one that broke it
    }
  }
  return out;
}

// Whether the bytes are UTF-8 as that decoder reads it, without a U+FFFD.
bool isUtf8(std::string_view bytes) {
  for (std::size_t i = 0;;) {
    i = asciiRunEnd(bytes, i);
    if (i >= bytes.size()) return true;
    // A character beyond ASCII with the continuation bytes after it: the decoder itself says
    // whether they make one whole character.
    std::size_t end = i + 1;
    while (end < bytes.size() && end < i + 4 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80) ++end;
    bool valid = false;
    std::u32string one = decodeUtf8(bytes.substr(i, end - i), &valid);
    if (!valid || one.size() != 1) return false;
    i = end;
  }
}

std::u32string decodeUtf16(std::string_view bytes, bool bigEndian) {
  std::u16string units;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    unsigned char a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
    units += static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
  }
  std::u32string out = toUtf32(units);
  if (bytes.size() % 2) out += 0xFFFD;
  return out;
}

enum class Charset { none, utf8, gbk, gb18030, unreadable };

Charset charsetOfLabel(std::u32string_view label, std::string* name) {
  while (!label.empty() && html::isSpace(label.front())) label.remove_prefix(1);
  while (!label.empty() && html::isSpace(label.back())) label.remove_suffix(1);
  std::u32string l = folded(label);
  for (std::u32string_view utf8 : {U"utf-8", U"utf8", U"unicode-1-1-utf-8", U"unicode11utf8", U"unicode20utf8",
                                   U"x-unicode20utf8"})
    if (l == utf8) return Charset::utf8;
  // The labels the encoding standard gives for GBK; GB2312 is read as GBK, which contains it.
  for (std::u32string_view gbk : {U"gbk", U"gb2312", U"gb_2312", U"gb_2312-80", U"chinese", U"csgb2312",
                                  U"csiso58gb231280", U"iso-ir-58", U"x-gbk"})
    if (l == gbk) return Charset::gbk;
  if (l == U"gb18030") return Charset::gb18030;
  if (name) {
    name->clear();
    for (char32_t c : label) *name += c < 0x80 ? static_cast<char>(c) : '?';
  }
  return Charset::unreadable;
}

// The charset a <meta content="text/html; charset=..."> names.
std::optional<std::u32string> charsetInContent(std::u32string_view content) {
  std::u32string lower = folded(content);
  for (std::size_t at = lower.find(U"charset"); at != std::u32string::npos; at = lower.find(U"charset", at)) {
    std::size_t i = at + 7;
    while (i < lower.size() && html::isSpace(lower[i])) ++i;
    if (i >= lower.size() || lower[i] != '=') {
      at = i;
      continue;
    }
    ++i;
    while (i < lower.size() && html::isSpace(lower[i])) ++i;
    if (i >= lower.size()) return std::nullopt;
    if (lower[i] == '"' || lower[i] == '\'') {
      std::size_t close = lower.find(lower[i], i + 1);
      if (close == std::u32string::npos) return std::nullopt;
      return std::u32string(content.substr(i + 1, close - i - 1));
    }
    std::size_t end = i;
    while (end < lower.size() && !html::isSpace(lower[end]) && lower[end] != ';') ++end;
    return std::u32string(content.substr(i, end - i));
  }
  return std::nullopt;
}

// The first <meta> declaration of the first 1024 bytes, as a browser's prescan finds it. The
// markup is ASCII in every character set the pages come in, so the bytes are read one by one.
Charset declaredCharset(std::string_view bytes, std::string* name) {
  std::string_view head = bytes.substr(0, 1024);
  std::u32string wide(head.begin(), head.end());
  for (char32_t& c : wide) c = static_cast<unsigned char>(c);
  for (const Token& t : html::tokenize(wide)) {
    if (t.kind != Token::startTag || t.name != U"meta") continue;
    if (const std::u32string* charset = t.attribute(U"charset")) return charsetOfLabel(*charset, name);
    const std::u32string* equiv = t.attribute(U"http-equiv");
    const std::u32string* content = t.attribute(U"content");
    if (equiv && content && folded(*equiv) == U"content-type")
      if (std::optional<std::u32string> charset = charsetInContent(*content)) return charsetOfLabel(*charset, name);
  }
  return Charset::none;
}

// What the reader tells elements apart by, told once for each tag.
enum class Element { other, table, row, cell, lineBreak, image, block, formatting, font, head, body };

// The names are made once, not at every tag, and grouped by their length: a name is compared
// with those of its own length only, the commonest first.
Element elementOf(std::u32string_view name) {
  struct Named {
    std::u32string_view name;
    Element element;
  };
  using enum Element;
  static constexpr Named one[] = {{U"p", block}, {U"b", formatting}, {U"i", formatting}, {U"u", formatting},
                                  {U"s", formatting}};
  static constexpr Named two[] = {{U"td", cell},  {U"tr", row},    {U"br", lineBreak}, {U"th", cell},  {U"em", formatting},
                                  {U"h1", block}, {U"h2", block},  {U"h3", block},     {U"h4", block}, {U"h5", block},
                                  {U"h6", block}, {U"li", block},  {U"ul", block},     {U"ol", block}, {U"dl", block},
                                  {U"dt", block}, {U"dd", block},  {U"hr", block}};
  static constexpr Named three[] = {{U"img", image}, {U"div", block}, {U"pre", block}, {U"nav", block}};
  static constexpr Named four[] = {{U"font", font}, {U"head", head}, {U"body", body}, {U"form", block}, {U"main", block}};
  static constexpr Named five[] = {{U"table", table}, {U"title", head}, {U"aside", block}};
  static constexpr Named six[] = {{U"strong", formatting}, {U"strike", formatting}, {U"center", block},
                                  {U"header", block},      {U"footer", block},      {U"figure", block}};
  static constexpr Named seven[] = {{U"address", block}, {U"section", block}, {U"article", block}, {U"caption", block}};
  static constexpr Named eight[] = {{U"fieldset", block}};
  static constexpr Named ten[] = {{U"blockquote", block}, {U"figcaption", block}};
  std::span<const Named> named;
  switch (name.size()) {
    case 1: named = one; break;
    case 2: named = two; break;
    case 3: named = three; break;
    case 4: named = four; break;
    case 5: named = five; break;
    case 6: named = six; break;
    case 7: named = seven; break;
    case 8: named = eight; break;
    case 10: named = ten; break;
    default: return other;
  }
  for (const Named& n : named)
    if (n.name[0] == name[0] && n.name == name) return n.element;
  return other;
}

// A cell's text as a reader sees it. Its lines are gathered in one buffer, which keeps its room
// from one cell to the next: most cells then cost the one string of their finished text.
class CellText {
 public:
  void text(std::u32string_view s) {
    for (char32_t c : s) {
      if (html::isSpace(c)) {
        space_ = chars_.size() > lineStart_;
        continue;
      }
      if (!isTextCharacter(c)) continue;  // the page can hold none of them
      if (block_ && chars_.size() > lineStart_) breakLine();
      block_ = false;
      if (space_) chars_ += ' ';
      space_ = false;
      if (c < 0xD800) {
        chars_ += static_cast<char16_t>(c);
      } else {
        char32_t one[] = {c};
        appendUtf16(chars_, {one, 1});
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
  void finish(std::u16string& out) {
    auto blank = [](char16_t c) { return c == u' ' || c == 0xA0; };
    lineEnds_.push_back(chars_.size());
    std::u16string_view all = chars_;
    auto line = [&](std::size_t i) {
      std::size_t b = i == 0 ? 0 : lineEnds_[i - 1], e = lineEnds_[i];
      while (b < e && blank(all[b])) ++b;
      while (e > b && blank(all[e - 1])) --e;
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
        if (i > first) out += '\n';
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
  void breakLine() {
    lineEnds_.push_back(chars_.size());
    lineStart_ = chars_.size();
    space_ = false;
    block_ = false;
  }
  std::u16string chars_;               // every line, one after the other, in UTF-16
  std::vector<std::size_t> lineEnds_;  // where each line but the last ends
  std::size_t lineStart_ = 0;          // where the last one begins
  bool space_ = false, block_ = false;
};

// The rules for parsing a non-negative integer; a span that cannot be read is 1.
long spanOf(const Token& t, std::u32string_view attribute) {
  const std::u32string* value = t.attribute(attribute);
  if (!value) return 1;
  std::size_t i = 0;
  while (i < value->size() && html::isSpace((*value)[i])) ++i;
  if (i < value->size() && (*value)[i] == '+') ++i;
  long n = 0;
  std::size_t digits = i;
  while (i < value->size() && (*value)[i] >= '0' && (*value)[i] <= '9' && n < 100000) n = n * 10 + ((*value)[i++] - '0');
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
bool isFormatting(const Token& t, Element element) {
  if (t.kind != Token::startTag) return false;
  if (element == Element::formatting) return true;
  if (element == Element::font && t.attribute(U"color")) return true;
  if (t.attributes.empty()) return false;
  const std::u32string* style = t.attribute(U"style");
  if (!style) return false;
  std::u32string lower = folded(*style);
  for (std::u32string_view property : {U"color", U"font-weight", U"font-style", U"text-decoration"})
    for (std::size_t at = lower.find(property); at != std::u32string::npos; at = lower.find(property, at + 1))
      // "mso-bidi-font-weight" is Word's own, for right-to-left text.
      if (at == 0 || lower[at - 1] == ';' || html::isSpace(lower[at - 1])) return true;
  return false;
}

void takeText(CellText& text, const Token& t, Element element) {
  if (t.kind == Token::text) {
    text.text(t.data);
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
  explicit RowReader(RowSink* sink = nullptr) : sink_(sink) {}

  PageText finish() {
    while (!open_.empty()) closeTable();
    outsideText_.finish(outside_.emplace_back());
    handOver();
    return {std::move(rows_), std::move(outside_)};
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
        closeTable();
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
      closeCell(table);
      table.row.reset();
      handOver();
      if (start) openRow(table);
      return;
    }
    if (element == Element::cell) {
      closeCell(table);
      if (end) return;
      if (!table.row) openRow(table);
      table.cellOpen = true;
      openCell(table.cell);
      table.text.clear();
      long columns = spanOf(t, U"colspan"), rows = spanOf(t, U"rowspan");
      if (columns != 1 || rows != 1) table.cell.irregular = true;
      if (rows != 1) table.coveredRows = std::max(table.coveredRows, rows == 0 ? 100000 : rows - 1);
      return;
    }
    if (!table.cellOpen) return;
    if (isFormatting(t, element)) table.cell.formatted = true;
    if (element == Element::image) {
      if (start) {
        const std::u32string* src = t.attribute(U"src");
        std::u32string& source = table.cell.sources.emplace_back(spare(spareSources_));
        source.clear();
        if (src) source += *src;
      }
      return;
    }
    takeText(table.text, t, element);
  }

 private:
  // The head's title is no text of the body; a page without <body> has text from its start.
  void takeOutside(const Token& t, Element element) {
    if (element == Element::head) inHead_ = t.kind == Token::startTag;
    if (element == Element::body) inHead_ = false;
    if (!inHead_) takeText(outsideText_, t, element);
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

  void closeCell(OpenTable& table) {
    if (!table.cellOpen) return;
    table.cellOpen = false;
    table.text.finish(table.cell.text);
    std::vector<TableCell>& cells = rows_[*table.row - handed_].cells;
    cells.push_back(std::move(table.cell));
    lastCells_ = cells.size();
  }

  void closeTable() {
    closeCell(open_.back());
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
        for (std::u32string& source : cell.sources) spareSources_.push_back(std::move(source));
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
  std::vector<OpenTable> open_;
  std::vector<TableRow> rows_;  // from row number handed_ on
  std::size_t handed_ = 0;      // rows gone to the sink
  std::size_t lastCells_ = 0;   // cells of the row read last
  std::vector<TableRow> spareRows_;
  std::vector<TableCell> spareCells_;
  std::vector<std::u32string> spareSources_;
  std::vector<std::u16string> outside_;
  CellText outsideText_;
  bool inHead_ = false;
};

std::string toUtf8(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percentDecoded(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    int high = 0, low = 0;
    if (s[i] == '%' && i + 2 < s.size() && (high = hexDigit(s[i + 1])) >= 0 && (low = hexDigit(s[i + 2])) >= 0) {
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

bool isSlash(char16_t c) { return c == u'\\' || c == u'/'; }

// A path's parts after resolving "." and ".."; the first part is the root ("C:", "\\server").
std::vector<std::u16string> pathParts(std::u16string_view path) {
  std::vector<std::u16string> parts;
  std::size_t i = 0;
  if (path.size() >= 2 && isSlash(path[0]) && isSlash(path[1])) {
    parts.push_back(u"\\\\");
    i = 2;
  }
  while (i <= path.size()) {
    std::size_t next = i;
    while (next < path.size() && !isSlash(path[next])) ++next;
    std::u16string part(path.substr(i, next - i));
    if (part == u"..") {
      if (parts.size() > 1) parts.pop_back();
    } else if (!part.empty() && part != u".") {
      parts.push_back(std::move(part));
    }
    i = next + 1;
  }
  return parts;
}

// Whether pathParts gives the path any part, without making them: a ".." never removes the
// first one.
bool hasParts(std::u16string_view path) {
  if (path.size() >= 2 && isSlash(path[0]) && isSlash(path[1])) return true;
  for (std::size_t i = 0; i <= path.size();) {
    std::size_t next = i;
    while (next < path.size() && !isSlash(path[next])) ++next;
    std::u16string_view part = path.substr(i, next - i);
    if (!part.empty() && part != u"." && part != u"..") return true;
    i = next + 1;
  }
  return false;
}

bool sameFolder(const std::vector<std::u16string>& a, const std::vector<std::u16string>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), sameFileName);
}

bool isAbsolute(std::u16string_view path) {
  bool drive = path.size() >= 2 && path[1] == u':' &&
               ((path[0] >= u'a' && path[0] <= u'z') || (path[0] >= u'A' && path[0] <= u'Z'));
  return drive || (path.size() >= 2 && isSlash(path[0]) && isSlash(path[1]));
}

// A URL scheme such as "http:"; a drive letter is none.
bool hasScheme(std::u32string_view s) {
  std::size_t colon = s.find(':');
  if (colon == std::u32string::npos || colon < 2) return false;
  for (std::size_t i = 0; i < colon; ++i) {
    char32_t c = asciiLower(s[i]);
    bool ok = (c >= 'a' && c <= 'z') || (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
    if (!ok) return false;
  }
  return true;
}

}  // namespace

std::optional<std::u32string> decodePage(std::string_view bytes, TextCodec& codec, std::string* unreadable) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return decodeUtf8(bytes.substr(3));
  if (bytes.starts_with("\xFF\xFE")) return decodeUtf16(bytes.substr(2), false);
  if (bytes.starts_with("\xFE\xFF")) return decodeUtf16(bytes.substr(2), true);
  // The page is decoded once, in the character set chosen: a second decoding alongside would
  // hold the page four times over.
  bool valid = isUtf8(bytes);
  auto utf8 = [&] { return decodeUtf8(bytes); };
  bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char b) { return static_cast<unsigned char>(b) < 0x80; });
  auto gbk = [&] { return toUtf32(codec.fromGbk(bytes)); };
  switch (declaredCharset(bytes, unreadable)) {
    case Charset::utf8:
      if (!valid) {
        // Saved as GBK under a meta left from elsewhere: read what the bytes are.
        std::u32string other = gbk();
        if (other.find(0xFFFD) == std::u32string::npos) return other;
      }
      return utf8();
    case Charset::gbk:
      // Notepad saves as UTF-8 and leaves the meta as it was. GBK text is valid UTF-8 by chance
      // only when it is a few characters long, so UTF-8 that is valid is taken for what it is.
      return valid && !ascii ? utf8() : gbk();
    case Charset::gb18030:
      return toUtf32(codec.fromGb18030(bytes));
    case Charset::unreadable:
      return std::nullopt;
    case Charset::none:
      break;
  }
  return valid ? utf8() : gbk();
}

namespace {

PageText readCharacters(std::u32string_view page, RowSink* sink) {
  RowReader reader(sink);
  html::tokenize(page, [&](const Token& t) { reader.take(t); });
  return reader.finish();
}

}  // namespace

PageText readPage(std::u32string_view page) { return readCharacters(page, nullptr); }

std::vector<TableRow> tableRows(std::u32string_view page) { return readPage(page).rows; }

namespace {

// UTF-8 that is valid: a run is the bytes of one or more characters beyond ASCII.
class Utf8Runs : public html::RunDecoder {
 public:
  std::size_t runEnd(std::string_view bytes, std::size_t at) override {
    while (at < bytes.size() && static_cast<unsigned char>(bytes[at]) >= 0x80) ++at;
    return at;
  }
  void decode(std::string_view run, std::u32string& out) override { out += decodeUtf8(run); }
};

// GBK whose every lead byte has its trail byte: a run goes on through the bytes a trail byte can
// be, and ends before a byte below 0x40, which begins a character wherever it stands. Code page
// 936 reads each character the same wherever it stands, so for a large page the codec is asked
// once for every character a run can hold, and the runs are decoded from that table.
class GbkRuns : public html::RunDecoder {
 public:
  GbkRuns(TextCodec& codec, bool large) : codec_(codec), asked_(!large) {}
  std::size_t runEnd(std::string_view bytes, std::size_t at) override {
    while (at < bytes.size() && static_cast<unsigned char>(bytes[at]) >= 0x40) ++at;
    return at;
  }
  void decode(std::string_view run, std::u32string& out) override {
    if (!asked_) ask();
    if (table_.empty()) {
      std::u32string characters = toUtf32(codec_.fromGbk(run));
      for (char32_t c : characters) failed = failed || c < 0x40;
      out += characters;
      return;
    }
    for (std::size_t i = 0; i < run.size();) {
      std::size_t width = gbkCharacterWidth(run, i);
      unsigned char b = static_cast<unsigned char>(run[i]);
      char16_t c = width == 2 ? table_[pairIndex(b, static_cast<unsigned char>(run[i + 1]))] : table_[b - 0x40];
      // A character GBK lacks may come out as '?', which the markup could take for its own
      // after a '<': such a page is read decoded whole instead.
      failed = failed || c < 0x40;
      out += c >= 0xD800 && c <= 0xDFFF ? 0xFFFD : c;
      i += width;
    }
  }
  bool failed = false;

 private:
  // The single bytes from 0x40 come first, then the pairs, lead by lead.
  static constexpr std::size_t singles = 0x100 - 0x40, trails = 0xFF - 0x40;
  static std::size_t pairIndex(unsigned char lead, unsigned char trail) {
    return singles + (lead - 0x81) * trails + (trail - 0x40);
  }
  // Every byte a run can hold alone (from 0x40 to 0x80, and 0xFF) and every pair, in one text;
  // the table only when each of them came out as one UTF-16 unit.
  void ask() {
    asked_ = true;
    std::string all;
    for (unsigned b = 0x40; b <= 0x80; ++b) all += static_cast<char>(b);
    all += '\xFF';
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead)
      for (unsigned trail = 0x40; trail <= 0xFE; ++trail)
        if (trail != 0x7F) {
          all += static_cast<char>(lead);
          all += static_cast<char>(trail);
        }
    std::u16string wide = codec_.fromGbk(all);
    if (wide.size() != (0x80 - 0x40 + 1) + 1 + (0xFE - 0x81 + 1) * (trails - 1)) return;
    table_.assign(singles + (0xFE - 0x81 + 1) * trails, u'\uFFFD');
    std::size_t at = 0;
    for (unsigned b = 0x40; b <= 0x80; ++b) table_[b - 0x40] = wide[at++];
    table_[0xFF - 0x40] = wide[at++];
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead)
      for (unsigned trail = 0x40; trail <= 0xFE; ++trail)
        if (trail != 0x7F) table_[pairIndex(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail))] = wide[at++];
  }
  TextCodec& codec_;
  bool asked_;
  std::vector<char16_t> table_;
};

// The page read from its bytes where its character set allows, without a decoded copy of it,
// which would hold the page four times over; the others are decoded whole first. The rows go to
// `sink`, if any.
std::optional<PageText> readBytes(std::string_view bytes, TextCodec& codec, std::string* unreadable, RowSink* sink) {
  enum class Runs { none, utf8, gbk } runs = Runs::none;
  bool bom = bytes.starts_with("\xEF\xBB\xBF") || bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
  if (!bom) {
    // The same choice decodePage makes.
    bool valid = isUtf8(bytes);
    bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char b) { return static_cast<unsigned char>(b) < 0x80; });
    switch (declaredCharset(bytes, unreadable)) {
      case Charset::utf8:
        if (valid) runs = Runs::utf8;
        break;
      case Charset::gbk:
        runs = valid && !ascii ? Runs::utf8 : Runs::gbk;
        break;
      case Charset::unreadable:
        return std::nullopt;
      case Charset::gb18030:
        break;
      case Charset::none:
        runs = valid ? Runs::utf8 : Runs::gbk;
        break;
    }
  }
  if (runs == Runs::gbk && !everyLeadByteHasItsTrail(bytes)) runs = Runs::none;
  if (runs == Runs::utf8) {
    RowReader reader(sink);
    Utf8Runs decoder;
    html::tokenize(bytes, decoder, [&](const Token& t) { reader.take(t); });
    return reader.finish();
  }
  if (runs == Runs::gbk) {
    RowReader reader(sink);
    // Asking for the table costs about as much as decoding a page of 50 KB run by run.
    GbkRuns decoder(codec, bytes.size() >= 64 * 1024);
    html::tokenize(bytes, decoder, [&](const Token& t) { reader.take(t); });
    if (!decoder.failed) return reader.finish();
    if (sink) sink->restart();
  }
  std::optional<std::u32string> characters = decodePage(bytes, codec, unreadable);
  if (!characters) return std::nullopt;
  return readCharacters(*characters, sink);
}

}  // namespace

std::optional<PageText> readEarlierPage(std::string_view bytes, TextCodec& codec, std::string* unreadable) {
  return readBytes(bytes, codec, unreadable, nullptr);
}

std::optional<PageText> readEarlierPage(std::string_view bytes, TextCodec& codec, std::string* unreadable, RowSink& rows) {
  return readBytes(bytes, codec, unreadable, &rows);
}

SourceTarget sourceTarget(std::u16string source, std::u16string_view folder, TextCodec& codec) {
  // The plain name of the other sourceTarget, told without converting it twice.
  bool plain = !source.empty() && !html::isSpace(source.front()) && !html::isSpace(source.back()) && source != u"." &&
               source != u".." && std::none_of(source.begin(), source.end(), [](char16_t c) {
                 return c == '%' || c == '\\' || c == '/' || c == ':' || c == '?' || c == '#' || c == 0xFFFD ||
                        (c >= 0xD800 && c <= 0xDFFF);
               });
  if (plain && hasParts(folder)) return {SourceTarget::file, std::move(source)};
  return sourceTarget(toUtf32(source), folder, codec);
}

SourceTarget sourceTarget(std::u32string_view source, std::u16string_view folder, TextCodec& codec) {
  std::u32string_view s = source;
  while (!s.empty() && html::isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && html::isSpace(s.back())) s.remove_suffix(1);
  // A plain name, as the program writes it for most files: no address, no escapes, no folder
  // part, nothing that decoding could change.
  bool plain = !s.empty() && s != U"." && s != U".." && std::none_of(s.begin(), s.end(), [](char32_t c) {
    return c == '%' || c == '\\' || c == '/' || c == ':' || c == '?' || c == '#' || c == 0xFFFD ||
           (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF;
  });
  if (plain && hasParts(folder)) return {SourceTarget::file, toUtf16(s)};
  SourceTarget elsewhere{SourceTarget::elsewhere, toUtf16(s)};
  bool fileUrl = s.size() >= 5 && folded(s.substr(0, 5)) == U"file:";
  if (fileUrl) {
    s.remove_prefix(5);
    // "file:///C:/x" and "file:/C:/x" name a drive's path, "file://server/x" a server's.
    if (s.starts_with(U"///")) s.remove_prefix(3);
    else if (s.starts_with(U"/") && !s.starts_with(U"//")) s.remove_prefix(1);
  } else if (hasScheme(s)) {
    return elsewhere;
  }
  // A query or a fragment is no part of the file's name; the program writes "#" as "%23".
  s = s.substr(0, std::min(s.find('?'), s.find('#')));
  std::string bytes = percentDecoded(toUtf8(s));
  bool valid = false;
  std::u32string decoded = decodeUtf8(bytes, &valid);
  bool ascii = std::all_of(s.begin(), s.end(), [](char32_t c) { return c < 0x80; });
  std::u16string path = valid ? toUtf16(decoded) : ascii ? codec.fromGbk(bytes) : std::u16string();
  if (path.empty() || path.find(0xFFFD) != std::u16string::npos) return elsewhere;
  elsewhere.name = path;

  std::vector<std::u16string> parts = isAbsolute(path) ? pathParts(path) : pathParts(std::u16string(folder) + u"\\" + path);
  if (parts.size() < 2 || isSlash(path.back())) return elsewhere;
  std::u16string name = parts.back();
  parts.pop_back();
  if (!sameFolder(parts, pathParts(folder))) return elsewhere;
  return {SourceTarget::file, name};
}

}  // namespace pricelist
