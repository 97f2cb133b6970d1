#include "pricelist/earlier/gathered.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "pricelist/names.h"

namespace pricelist {

std::uint32_t Gathered::lookIndex(const Look& look) {
  // A text mostly keeps the look of the piece before it.
  if (looks_.back() == look) return static_cast<std::uint32_t>(looks_.size() - 1);
  for (std::size_t i = 0; i < looks_.size(); ++i)
    if (looks_[i] == look) return static_cast<std::uint32_t>(i);
  looks_.push_back(look);
  return static_cast<std::uint32_t>(looks_.size() - 1);
}

void Gathered::text(std::u32string_view s, const Look& look) {
  std::uint32_t index = 0;
  bool indexed = false;
  for (char32_t c : s) {
    if (html::isSpace(c)) {
      space_ = !chars_.empty() && chars_.back().c != u'\n';
      continue;
    }
    if (!isTextCharacter(c)) continue;
    if (block_) breakLine();
    if (!indexed) {
      index = lookIndex(look);
      indexed = true;
    }
    // A space between two looks takes the one of the text before it.
    if (space_) put(u' ', chars_.back().look);
    space_ = false;
    if (c < 0x10000) {
      put(static_cast<char16_t>(c), index);
    } else {
      put(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)), index);
      put(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)), index);
    }
  }
}

void Gathered::lineBreak() {
  put(u'\n', 0);
  space_ = block_ = false;
}

void Gathered::block() {
  block_ = !chars_.empty() && chars_.back().c != u'\n';
  space_ = false;
}

void Gathered::breakLine() {
  if (!chars_.empty() && chars_.back().c != u'\n') put(u'\n', 0);
  block_ = false;
}

void Gathered::lineOf(const Gathered& other) {
  if (other.chars_.empty()) return;
  if (!chars_.empty()) breakLine();
  for (const Char& ch : other.chars_) put(ch.c, lookIndex(other.looks_[ch.look]));
  space_ = block_ = false;
}

void Gathered::besides(const Gathered& other) {
  if (other.chars_.empty()) return;
  if (!chars_.empty() && chars_.back().c != u'\n') put(u' ', chars_.back().look);
  for (const Char& ch : other.chars_) put(ch.c, lookIndex(other.looks_[ch.look]));
  space_ = block_ = false;
}

std::vector<TextPiece> Gathered::pieces() const {
  auto blank = [](char16_t c) { return c == u' ' || c == 0xA0; };
  std::vector<Char> kept;
  std::size_t lineStart = 0;
  auto endLine = [&](std::size_t end) {
    std::size_t b = lineStart, e = end;
    while (b < e && blank(chars_[b].c)) ++b;
    while (e > b && blank(chars_[e - 1].c)) --e;
    if (!kept.empty() || b < e) {
      kept.insert(kept.end(), chars_.begin() + static_cast<std::ptrdiff_t>(b), chars_.begin() + static_cast<std::ptrdiff_t>(e));
      kept.push_back({u'\n', 0});
    }
  };
  for (std::size_t i = 0; i < chars_.size(); ++i)
    if (chars_[i].c == u'\n') {
      endLine(i);
      lineStart = i + 1;
    }
  endLine(chars_.size());
  while (!kept.empty() && kept.back().c == u'\n') kept.pop_back();
  std::vector<TextPiece> out;
  std::uint32_t last = 0;
  for (const Char& ch : kept) {
    // A line break takes the look of the text before it: it has none of its own.
    std::uint32_t look = ch.c == u'\n' && !out.empty() ? last : ch.look;
    if (out.empty() || look != last) out.push_back({u"", looks_[look]});
    last = look;
    out.back().text += ch.c;
  }
  return out;
}

namespace {

bool isHeading(std::string_view name) {
  return name.size() == 2 && (name[0] == 'h' || name[0] == 'H') && name[1] >= '1' && name[1] <= '6';
}

}  // namespace

Look lookInside(const html::Token& t, const Look& outer, PageCharacters& characters, const StyleSheet* sheet) {
  std::string tag(t.name);
  for (char& c : tag)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  std::u16string values[5];
  const char* names[5] = {"style", "color", "size", "face", "href"};
  for (int i = 0; i < 5; ++i)
    if (const html::Attribute* a = t.attribute(names[i])) values[i] = characters.value(a->value);
  Look inner = outer;
  if (const html::Attribute* classes = t.attribute("class"); classes && sheet && !sheet->empty()) {
    Look classed = inner;
    addDeclarations(classed, toUtf32(sheet->declared(characters.value(classes->value))));
    if (tag == "a") {
      classed.colour = inner.colour;
      classed.underline = inner.underline;
    }
    if (classed.size == sheet->common().size) classed.size = inner.size;
    if (classed.font == sheet->common().font) classed.font = inner.font;
    inner = classed;
  }
  std::u32string wide[5];
  for (int i = 0; i < 5; ++i) wide[i] = toUtf32(values[i]);
  Look look = within(inner, {.tag = tag, .style = wide[0], .color = wide[1], .size = wide[2], .face = wide[3], .href = wide[4]});
  // What a browser shows bold of its own.
  if (tag == "th" || isHeading(tag)) look.bold = true;
  return look;
}

bool isVoid(std::string_view name) {
  for (std::string_view v : {"br", "img", "hr", "meta", "link", "input", "col", "area", "base", "wbr", "param", "source",
                             "embed", "track"})
    if (html::sameName(name, v)) return true;
  return false;
}

bool isBlock(std::string_view name) {
  for (std::string_view b : {"p", "div", "li", "ul", "ol", "h1", "h2", "h3", "h4", "h5", "h6", "hr", "pre", "blockquote",
                             "center", "dd", "dt", "dl", "address", "caption"})
    if (html::sameName(name, b)) return true;
  return false;
}

namespace {

// A comment of Word's conditional markup: "[if !supportLists]", "[endif]".
bool isConditional(const html::Token& t, std::string_view condition) {
  if (t.kind != html::Token::comment) return false;
  std::string_view d = t.data;
  while (!d.empty() && (d.front() == ' ' || d.front() == '[')) d.remove_prefix(1);
  while (!d.empty() && (d.back() == ' ' || d.back() == ']')) d.remove_suffix(1);
  return html::sameName(d, condition);
}

// Whether a style names a symbol font, Word's fonts for bullets, or is the 7-point spacer Word
// puts between a list's mark and its item.
enum class Mark { none, symbol, spacer };
Mark markOf(const html::Token& t, PageCharacters& characters) {
  const html::Attribute* style = t.attribute("style");
  if (!style) return Mark::none;
  std::string lower;
  for (char16_t c : characters.value(style->value)) lower += c < 0x80 ? static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c) : '\x80';
  std::string compact;
  for (char c : lower)
    if (c != ' ' && c != '\'' && c != '"') compact += c;
  if (compact.starts_with("font:7.0pt") || compact.find(";font:7.0pt") != std::string::npos) return Mark::spacer;
  for (std::string_view symbol : {"font-family:wingdings", "font-family:symbol"})
    if (compact.starts_with(symbol) || compact.find(";" + std::string(symbol)) != std::string::npos) return Mark::symbol;
  return Mark::none;
}

}  // namespace

bool WordListMarks::skip(const html::Token& t, bool paragraphEmpty, PageCharacters& characters) {
  if (isConditional(t, "if !supportlists")) {
    conditional_ = true;
    marked_.clear();
    return true;
  }
  if (conditional_) {
    if (isConditional(t, "endif")) {
      conditional_ = false;
      // A bullet is one of the symbol fonts' letters; a number or a letter with its dot numbers.
      bool numbered = !marked_.empty() && (marked_.back() == '.' || marked_.back() == ')');
      item_ = numbered ? Item::number : Item::bullet;
    } else if (t.kind == html::Token::text) {
      for (char32_t c : characters.text(t.data))
        if (!html::isSpace(c) && c != 0xA0) marked_ += c;
    }
    return true;
  }
  if (depth_ > 0) {
    if (t.kind == html::Token::startTag && html::sameName(t.name, "span") && !t.selfClosing) ++depth_;
    if (t.kind == html::Token::endTag && html::sameName(t.name, "span")) --depth_;
    return true;
  }
  if (t.kind == html::Token::startTag && html::sameName(t.name, "span") && paragraphEmpty) {
    Mark mark = markOf(t, characters);
    if (mark == Mark::none) return false;
    if (mark == Mark::symbol) item_ = Item::bullet;
    depth_ = t.selfClosing ? 0 : 1;
    return true;
  }
  return false;
}

void StyleSheet::read(std::string_view css, PageCharacters& characters) {
  std::u16string text = characters.value(css);
  for (std::size_t at = 0; at < text.size();) {
    std::size_t open = text.find(u'{', at);
    if (open == std::u16string::npos) break;
    std::size_t close = text.find(u'}', open);
    if (close == std::u16string::npos) close = text.size();
    std::u16string_view selectors = std::u16string_view(text).substr(at, open - at);
    std::u16string body = text.substr(open + 1, close - open - 1);
    at = close + 1;
    // Each selector's last class: "p.P1", ".T2", "span.MsoHyperlink"; a rule in a comment or
    // a pseudo-class names none of the text's own.
    for (std::size_t start = 0; start <= selectors.size();) {
      std::size_t end = std::min(selectors.find(u',', start), selectors.size());
      std::u16string_view selector = selectors.substr(start, end - start);
      start = end + 1;
      std::size_t dot = selector.rfind(u'.');
      if (dot == std::u16string_view::npos || selector.find(u':') != std::u16string_view::npos) continue;
      std::u16string name;
      for (char16_t c : selector.substr(dot + 1)) {
        if (html::isSpace(c)) break;
        name += c >= 'A' && c <= 'Z' ? static_cast<char16_t>(c + 32) : c;
      }
      if (name.empty()) continue;
      auto it = std::find_if(classes_.begin(), classes_.end(), [&](const auto& c) { return c.first == name; });
      if (it == classes_.end()) classes_.emplace_back(std::move(name), body);
      else it->second += u";" + body;
    }
  }
  // The size and face most classes declare are the page's own.
  std::vector<std::pair<Text, int>> sizes;
  std::vector<std::pair<std::u16string, int>> faces;
  for (const auto& [name, declarations] : classes_) {
    Look look;
    addDeclarations(look, toUtf32(declarations));
    auto count = [](auto& list, const auto& key) {
      for (auto& [k, n] : list)
        if (k == key) return void(++n);
      list.emplace_back(key, 1);
    };
    if (!look.size.empty()) count(sizes, look.size);
    if (!look.font.empty()) count(faces, look.font);
  }
  auto most = [](const auto& list) { return std::max_element(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.second < b.second; }); };
  if (!sizes.empty()) common_.size = most(sizes)->first;
  if (!faces.empty()) common_.font = most(faces)->first;
}

std::u16string StyleSheet::declared(std::u16string_view classes) const {
  std::u16string out;
  for (std::size_t start = 0; start < classes.size();) {
    while (start < classes.size() && html::isSpace(classes[start])) ++start;
    std::size_t end = start;
    while (end < classes.size() && !html::isSpace(classes[end])) ++end;
    std::u16string name;
    for (char16_t c : classes.substr(start, end - start)) name += c >= 'A' && c <= 'Z' ? static_cast<char16_t>(c + 32) : c;
    start = end;
    for (const auto& [n, declarations] : classes_)
      if (n == name) out.append(declarations).append(u";");
  }
  return out;
}

bool StyleSheet::formats(std::u16string_view classes) const {
  std::u16string declarations = declared(classes);
  if (declarations.empty()) return false;
  Look look;
  addDeclarations(look, toUtf32(declarations));
  if (look.size == common_.size) look.size.clear();
  if (look.font == common_.font) look.font.clear();
  look.font.clear();  // a face alone makes no text formatted, as in the elements' own
  return !look.plain();
}

void OpenLooks::closeTo(std::string_view name) {
  for (std::size_t i = frames_.size(); i > 0; --i)
    if (frames_[i - 1].name == name) {
      frames_.resize(i - 1);
      return;
    }
}

void OpenLooks::take(const html::Token& t, PageCharacters& characters) {
  bool start = t.kind == html::Token::startTag, end = t.kind == html::Token::endTag;
  if (!start && !end) return;
  std::string name(t.name);
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  if (end) {
    closeTo(name);
    return;
  }
  if (isVoid(name) || t.selfClosing) return;
  if (name == "p") closeTo("p");
  frames_.push_back({std::move(name), lookInside(t, look(), characters, sheet_)});
}

std::vector<TextPiece> gatherMarkup(std::string_view markup, const Look& base, PageCharacters& characters,
                                    const StyleSheet* sheet) {
  Gathered text;
  OpenLooks looks(base, sheet);
  html::Tokenizer tokens(markup);
  int tables = 0;  // a table inside it is no text of its own
  while (const html::Token* t = tokens.next()) {
    if (t->kind == html::Token::text) {
      if (tables == 0) text.text(characters.text(t->data), looks.look());
      continue;
    }
    if (t->kind != html::Token::startTag && t->kind != html::Token::endTag) continue;
    if (html::sameName(t->name, "table")) tables += t->kind == html::Token::startTag ? 1 : -(tables > 0);
    if (html::sameName(t->name, "br")) {
      if (t->kind == html::Token::startTag) text.lineBreak();
      continue;
    }
    if (isBlock(t->name)) text.block();
    looks.take(*t, characters);
  }
  return text.pieces();
}

bool anyLook(const std::vector<TextPiece>& pieces) {
  return std::any_of(pieces.begin(), pieces.end(), [](const TextPiece& p) { return !p.look.plain(); });
}

namespace {

// A length of CSS or of an attribute as CSS pixels, rounded: a number alone, px, pt, in, cm, mm;
// 0 for one told otherwise (50%, auto).
template <class Char>
unsigned pixelsOf(std::basic_string_view<Char> value) {
  std::size_t i = 0;
  while (i < value.size() && html::isSpace(value[i])) ++i;
  double n = 0, scale = 0;
  bool digits = false;
  for (; i < value.size() && ((value[i] >= '0' && value[i] <= '9') || value[i] == '.'); ++i) {
    if (value[i] == '.') {
      if (scale != 0) break;
      scale = 1;
      continue;
    }
    digits = true;
    if (scale != 0) {
      scale /= 10;
      n += (value[i] - '0') * scale;
    } else {
      n = n * 10 + (value[i] - '0');
    }
    if (n > 1e6) return 0;
  }
  if (!digits) return 0;
  char unit[3] = {};
  std::size_t letters = 0;
  for (; i < value.size() && !html::isSpace(value[i]) && value[i] != ';'; ++i, ++letters)
    if (letters < 2) unit[letters] = value[i] >= 'A' && value[i] <= 'Z' ? static_cast<char>(value[i] + 32)
                                     : value[i] < 0x80                 ? static_cast<char>(value[i])
                                                                       : '?';
  std::string_view u = letters > 2 ? "?" : std::string_view(unit, letters);
  double per = u.empty() || u == "px" ? 1 : u == "pt" ? 96.0 / 72 : u == "in" ? 96 : u == "cm" ? 96 / 2.54
               : u == "mm" ? 96 / 25.4 : 0;
  return static_cast<unsigned>(n * per + 0.5);
}

// An attribute's length, read from its bytes where no reference stands in them.
unsigned pixelsOf(const html::Attribute& a, PageCharacters& characters) {
  if (a.value.find('&') == std::string_view::npos) return pixelsOf(a.value);
  return pixelsOf(std::u16string_view(characters.value(a.value)));
}

// The value of a declaration of a style, or nothing.
std::optional<std::u16string_view> declared(std::u16string_view style, std::u16string_view property) {
  for (std::size_t start = 0; start < style.size();) {
    std::size_t end = std::min(style.find(u';', start), style.size());
    std::u16string_view d = style.substr(start, end - start);
    start = end + 1;
    std::size_t colon = d.find(u':');
    if (colon == std::u16string_view::npos) continue;
    std::u16string_view name = d.substr(0, colon);
    while (!name.empty() && html::isSpace(name.front())) name.remove_prefix(1);
    while (!name.empty() && html::isSpace(name.back())) name.remove_suffix(1);
    if (name.size() == property.size() && std::equal(name.begin(), name.end(), property.begin(), [](char16_t a, char16_t b) {
          return (a >= 'A' && a <= 'Z' ? a + 32 : a) == b;
        }))
      return d.substr(colon + 1);
  }
  return std::nullopt;
}

}  // namespace

ShownSize shownSize(const html::Token& img, PageCharacters& characters) {
  ShownSize size;
  // Of an attribute given twice, the first counts.
  const html::Attribute *width = nullptr, *height = nullptr, *style = nullptr;
  for (const html::Attribute& a : img.attributes) {
    if (a.name.size() == 5 && !width && html::sameName(a.name, "width")) width = &a;
    else if (a.name.size() == 6 && !height && html::sameName(a.name, "height")) height = &a;
    else if (a.name.size() == 5 && !style && html::sameName(a.name, "style")) style = &a;
  }
  if (width) size.width = pixelsOf(*width, characters);
  if (height) size.height = pixelsOf(*height, characters);
  // A style's size is the one shown (Writer's XHTML filter gives it alone).
  if (style) {
    std::u16string s = characters.value(style->value);
    if (std::optional<std::u16string_view> w = declared(s, u"width"); w && pixelsOf(*w)) size.width = pixelsOf(*w);
    if (std::optional<std::u16string_view> h = declared(s, u"height"); h && pixelsOf(*h)) size.height = pixelsOf(*h);
  }
  return size;
}

void Paragraphs::endParagraph() {
  paragraph_.pieces = text_.pieces();
  Paragraph::Item marked = marks_.paragraphEnds();
  if (paragraph_.item == Paragraph::Item::none) paragraph_.item = marked;
  if (!paragraph_.pieces.empty() || !paragraph_.sources.empty()) done_.push_back(std::move(paragraph_));
  paragraph_ = {};
  text_ = {};
}

void Paragraphs::take(const html::Token& t, PageCharacters& characters) {
  using html::Token;
  bool start = t.kind == Token::startTag, end = t.kind == Token::endTag;
  if (start || end) {
    if (html::sameName(t.name, "head")) inHead_ = start;
    if (html::sameName(t.name, "body")) inHead_ = false;
    if (html::sameName(t.name, "title")) inTitle_ = start && !t.selfClosing;
  }
  if (inHead_ || inTitle_) return;
  if (marks_.skip(t, text_.empty(), characters)) return;
  if (t.kind == Token::text) {
    text_.text(characters.text(t.data), looks_.look());
    return;
  }
  if (!start && !end) return;
  if (html::sameName(t.name, "br")) {
    if (start) text_.lineBreak();
    return;
  }
  if (html::sameName(t.name, "img")) {
    if (start) {
      const html::Attribute* src = t.attribute("src");
      paragraph_.sources.push_back(src ? characters.value(src->value) : std::u16string());
      paragraph_.sizes.push_back(shownSize(t, characters));
    }
    return;
  }
  bool ul = html::sameName(t.name, "ul"), ol = html::sameName(t.name, "ol");
  if (isBlock(t.name)) {
    endParagraph();
    if ((ul || ol) && start) lists_.push_back(ul ? Paragraph::Item::bullet : Paragraph::Item::number);
    if ((ul || ol) && end && !lists_.empty()) lists_.pop_back();
    if (html::sameName(t.name, "li") && start) paragraph_.item = lists_.empty() ? Paragraph::Item::bullet : lists_.back();
  }
  looks_.take(t, characters);
}

std::vector<Paragraph> Paragraphs::finish() {
  endParagraph();
  looks_.clear();
  lists_.clear();
  return std::exchange(done_, {});
}

}  // namespace pricelist
