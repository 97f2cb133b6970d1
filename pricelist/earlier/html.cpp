#include "pricelist/earlier/html.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "pricelist/named_references.h"

namespace pricelist::html {
namespace {

// What a numeric reference to one of the C1 controls stands for: the windows-1252 character
// old pages meant by it.
constexpr std::array<char16_t, 32> c1Replacements = {
    0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};

bool isAsciiAlpha(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(char32_t c) { return c >= '0' && c <= '9'; }
bool isAsciiAlnum(char32_t c) { return isAsciiAlpha(c) || isAsciiDigit(c); }
bool isHexDigit(char32_t c) { return isAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
char32_t lower(char32_t c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }
unsigned hexValue(char32_t c) { return isAsciiDigit(c) ? c - '0' : lower(c) - 'a' + 10; }

bool sameFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k)
    if (lower(static_cast<unsigned char>(a[k])) != lower(static_cast<unsigned char>(b[k]))) return false;
  return true;
}

// What an element's content is read as: markup, text without tags, text without tags whose
// references are resolved, or text to the end of the input.
enum class Content { markup, rawText, escapableRawText, plainText };

// Asked of every start tag: only the names of the name's length are compared.
Content contentOf(std::string_view name) {
  switch (name.size()) {
    case 3: return sameName(name, "xmp") ? Content::rawText : Content::markup;
    case 5:
      return sameName(name, "style")   ? Content::rawText
             : sameName(name, "title") ? Content::escapableRawText
                                       : Content::markup;
    case 6: return sameName(name, "script") || sameName(name, "iframe") ? Content::rawText : Content::markup;
    case 7: return sameName(name, "noembed") ? Content::rawText : Content::markup;
    case 8:
      return sameName(name, "noframes")   ? Content::rawText
             : sameName(name, "textarea") ? Content::escapableRawText
                                          : Content::markup;
    case 9: return sameName(name, "plaintext") ? Content::plainText : Content::markup;
    default: return Content::markup;
  }
}

// What a byte is to the tags' parts, one bit each: the ends of a tag's name, of an attribute's
// name and of an unquoted value. A byte beyond ASCII ends none of them.
enum : unsigned char { space = 1, endsName = 2, endsAttributeName = 4, endsValue = 8 };
constexpr std::array<unsigned char, 256> byteClasses = [] {
  std::array<unsigned char, 256> classes{};
  for (unsigned char c : {' ', '\t', '\n', '\f', '\r'}) classes[c] = space | endsName | endsAttributeName | endsValue;
  classes['/'] = endsName | endsAttributeName;
  classes['>'] = endsName | endsAttributeName | endsValue;
  classes['='] = endsAttributeName;
  return classes;
}();
bool is(unsigned char c, unsigned char kind) { return byteClasses[c] & kind; }

char32_t codeAt(std::string_view in, std::size_t k) { return static_cast<unsigned char>(in[k]); }
char32_t codeAt(std::u32string_view in, std::size_t k) { return in[k]; }

// From "#", which stands at `at`.
template <class View>
Reference numericReference(View in, std::size_t at) {
  auto peek = [&](std::size_t k) -> char32_t { return k < in.size() ? codeAt(in, k) : 0; };
  std::size_t i = at + 1;
  bool hex = peek(i) == 'x' || peek(i) == 'X';
  if (hex) ++i;
  std::size_t digits = i;
  unsigned long value = 0;
  while (i < in.size() && (hex ? isHexDigit(codeAt(in, i)) : isAsciiDigit(codeAt(in, i)))) {
    char32_t c = codeAt(in, i);
    value = value * (hex ? 16 : 10) + (hex ? hexValue(c) : c - '0');
    if (value > 0x10FFFF) value = 0x110000;  // stays too large, and never overflows
    ++i;
  }
  if (i == digits) return {at, '&'};  // no digits: "&#" and an "x" stay text
  if (peek(i) == ';') ++i;
  char32_t code = static_cast<char32_t>(value);
  if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
    code = 0xFFFD;
  else if (code >= 0x80 && code <= 0x9F)
    code = c1Replacements[code - 0x80];
  return {i, code};
}

template <class View>
Reference referenceAt(View in, std::size_t at, bool inAttribute) {
  if (at >= in.size()) return {at, '&'};
  char32_t c = codeAt(in, at);
  if (c == '#') return numericReference(in, at);
  if (!isAsciiAlnum(c)) return {at, '&'};
  // "&nbsp;", which word processors write into every empty cell, without a look in the table.
  constexpr std::string_view nbsp = "nbsp;";
  bool isNbsp = in.size() - at >= nbsp.size();
  for (std::size_t k = 0; isNbsp && k < nbsp.size(); ++k) isNbsp = codeAt(in, at + k) == static_cast<unsigned char>(nbsp[k]);
  if (isNbsp) return {at + nbsp.size(), 0xA0};
  std::size_t runEnd = at;
  while (runEnd < in.size() && runEnd - at < 40 && isAsciiAlnum(codeAt(in, runEnd))) ++runEnd;
  char run[40];  // letters and digits only
  for (std::size_t k = at; k < runEnd; ++k) run[k - at] = static_cast<char>(codeAt(in, k));
  std::string_view name(run, runEnd - at);
  if (runEnd < in.size() && codeAt(in, runEnd) == ';')
    if (const NamedReference* e = namedReference(name)) return {runEnd + 1, e->code};
  // Without its semicolon only an old name counts, the longest one the run begins with.
  for (std::size_t length = name.size(); length > 0; --length) {
    const NamedReference* e = namedReference(name.substr(0, length));
    if (!e || !e->legacy) continue;
    char32_t next = at + length < in.size() ? codeAt(in, at + length) : 0;
    // In an attribute "&copy=1" stays as it is: it is most likely part of an address.
    if (inAttribute && (next == '=' || isAsciiAlnum(next))) break;
    return {at + length, e->code};
  }
  return {at, '&'};
}

}  // namespace

bool Token::is(std::string_view lowerName) const { return sameName(name, lowerName); }

const Attribute* Token::attribute(std::string_view lowerName) const {
  for (const Attribute& a : attributes)
    if (sameName(a.name, lowerName)) return &a;
  return nullptr;
}

bool isSpace(char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

Reference reference(std::string_view input, std::size_t at, bool inAttribute) { return referenceAt(input, at, inAttribute); }
Reference reference(std::u32string_view input, std::size_t at, bool inAttribute) {
  return referenceAt(input, at, inAttribute);
}

std::u32string resolveReferences(std::u32string_view input) {
  std::u32string out;
  for (std::size_t i = 0; i < input.size();) {
    if (input[i] != '&') {
      out += input[i++];
      continue;
    }
    Reference r = reference(input, i + 1, true);
    out += r.code;
    i = r.end == i + 1 ? i + 1 : r.end;
  }
  return out;
}

// What a "<" opens.
enum class Tokenizer::Found {
  token,  // a tag, a comment or a doctype
  text,   // nothing: it is text, and the text goes on
  cut,    // "</>", which ends the text before it and is dropped
  end,    // a tag the input ends inside, which is dropped with the rest of the input
};

std::size_t Tokenizer::find(char c, std::size_t from) const {
  // Most texts between tags and most values are short: a look at the bytes before the search.
  const char* data = in_.data();
  const std::size_t size = in_.size();
  for (std::size_t near = std::min(size, from + 16); from < near; ++from)
    if (data[from] == c) return from;
  if (from == size) return from;
  const void* found = std::memchr(data + from, c, size - from);
  return found ? static_cast<std::size_t>(static_cast<const char*>(found) - data) : size;
}

std::size_t Tokenizer::skip(unsigned char kind, bool while_) const {
  const unsigned char* data = reinterpret_cast<const unsigned char*>(in_.data());
  const std::size_t size = in_.size();
  std::size_t i = i_;
  if (while_)
    while (i < size && is(data[i], kind)) ++i;
  else
    while (i < size && !is(data[i], kind)) ++i;
  return i;
}

const Token* Tokenizer::deliver(const Token* t) {
  rawTextNext_ = t->kind == Token::startTag && contentOf(t->name) != Content::markup;
  return t;
}

const Token* Tokenizer::next() {
  if (pending_) {
    const Token* t = pending_;
    pending_ = nullptr;
    return deliver(t);
  }
  if (rawTextNext_) {
    rawTextNext_ = false;
    if (const Token* raw = rawTextAfter(token_.name)) return raw;
  }
  // Text up to the markup that ends it: a "<" that opens none is text too.
  std::size_t begin = i_;
  while (!atEnd()) {
    std::size_t at = find('<', i_);
    if (at == in_.size()) {
      i_ = at;
      break;
    }
    switch (markup(at)) {
      case Found::text: continue;
      case Found::token:
        if (begin == at) return deliver(&token_);
        pending_ = &token_;
        return emitText(begin, at, Token::text);
      case Found::cut:
        if (begin < at) return emitText(begin, at, Token::text);
        begin = i_;
        continue;
      case Found::end:
        return begin < at ? emitText(begin, at, Token::text) : nullptr;
    }
  }
  return begin < in_.size() ? emitText(begin, in_.size(), Token::text) : nullptr;
}

Tokenizer::Found Tokenizer::markup(std::size_t start) {
  i_ = start + 1;
  unsigned char c = peek();
  if (c == '!') {
    ++i_;
    if (peek() == '-' && peek(1) == '-' && i_ + 1 < in_.size()) {
      i_ += 2;
      comment(start);
      return Found::token;
    }
    constexpr std::string_view doctype = "doctype";
    if (in_.size() - i_ >= doctype.size() && sameName(in_.substr(i_, doctype.size()), doctype)) {
      i_ += doctype.size();
      std::size_t data = i_;
      while (!atEnd() && peek() != '>') ++i_;
      token_.data = in_.substr(data, i_ - data);
      if (!atEnd()) ++i_;
      emit(Token::doctype, start);
      return Found::token;
    }
    bogusComment(start);  // "<![if !vml]>" and "<![CDATA[" outside foreign content among them
    return Found::token;
  }
  if (c == '/') {
    ++i_;
    c = peek();
    if (isAsciiAlpha(c)) return tag(start, Token::endTag);
    if (c == '>') {
      ++i_;
      return Found::cut;
    }
    if (atEnd()) return Found::text;  // "</" at the end stays text
    bogusComment(start);
    return Found::token;
  }
  if (isAsciiAlpha(c)) return tag(start, Token::startTag);
  if (c == '?') {
    bogusComment(start);
    return Found::token;
  }
  return Found::text;
}

void Tokenizer::emit(Token::Kind kind, std::size_t begin) {
  if (kind == Token::comment || kind == Token::doctype) {
    token_.name = {};
    token_.attributes.clear();
    token_.selfClosing = false;
  }
  token_.kind = kind;
  token_.begin = begin;
  token_.end = i_;
}

const Token* Tokenizer::emitText(std::size_t begin, std::size_t end, Token::Kind kind) {
  text_.kind = kind;
  text_.data = in_.substr(begin, end - begin);
  text_.begin = begin;
  text_.end = end;
  return &text_;
}

Tokenizer::Found Tokenizer::tag(std::size_t start, Token::Kind kind) {
  Token& t = token_;
  t.attributes.clear();
  t.selfClosing = false;
  t.data = {};
  auto dropped = [&] {
    i_ = in_.size();
    return Found::end;
  };
  auto done = [&] {
    // An end tag keeps no attributes.
    if (kind == Token::endTag) {
      t.attributes.clear();
      t.selfClosing = false;
    }
    emit(kind, start);
    return Found::token;
  };
  // Tag name.
  std::size_t name = i_;
  i_ = skip(endsName, false);
  if (atEnd()) return dropped();
  t.name = in_.substr(name, i_ - name);
  unsigned char end = static_cast<unsigned char>(in_[i_++]);
  if (end == '>') return done();
  if (end == '/' && selfClosing()) return done();
  // Attributes.
  for (;;) {
    i_ = skip(space, true);
    if (atEnd()) return dropped();
    unsigned char c = peek();
    if (c == '>') {
      ++i_;
      return done();
    }
    if (c == '/') {
      ++i_;
      if (selfClosing()) return done();
      if (atEnd()) return dropped();
      continue;
    }
    Attribute a;
    std::size_t begin = i_;
    // An "=" that opens a name belongs to it.
    if (c == '=') ++i_;
    i_ = skip(endsAttributeName, false);
    a.name = in_.substr(begin, i_ - begin);
    i_ = skip(space, true);
    if (peek() == '=' && !atEnd()) {
      ++i_;
      i_ = skip(space, true);
      if (atEnd()) return dropped();
      if (!attributeValue(a.value)) return dropped();
    }
    bool repeated = false;
    for (const Attribute& other : t.attributes)
      if (other.name.size() == a.name.size() && sameFolded(other.name, a.name)) repeated = true;
    if (!repeated) t.attributes.push_back(a);
  }
}

// After a "/" in a tag: whether a ">" follows, which closes the tag as self-closing.
bool Tokenizer::selfClosing() {
  if (peek() == '>' && !atEnd()) {
    ++i_;
    token_.selfClosing = true;
    return true;
  }
  return false;
}

// False when the input ends inside the value. No character reference holds a quote, a space or
// a ">", so the value ends where its first one stands.
bool Tokenizer::attributeValue(std::string_view& value) {
  unsigned char c = peek();
  if (c == '"' || c == '\'') {
    ++i_;
    std::size_t end = find(static_cast<char>(c), i_);
    if (end == in_.size()) return false;
    value = in_.substr(i_, end - i_);
    i_ = end + 1;
    return true;
  }
  if (c == '>') return true;  // a missing value: the tag ends here
  std::size_t begin = i_;
  i_ = skip(endsValue, false);
  if (atEnd()) return false;
  value = in_.substr(begin, i_ - begin);
  return true;
}

// The content of <style>, <title> and their like, up to the end tag that closes it, which is
// then read as a tag; null when it is empty.
const Token* Tokenizer::rawTextAfter(std::string_view name) {
  Content content = contentOf(name);
  std::size_t begin = i_;
  if (content == Content::plainText) {
    i_ = in_.size();
  } else {
    while (!atEnd()) {
      i_ = find('<', i_);
      if (atEnd()) break;
      std::size_t rest = i_ + 2;
      if (peek(1) == '/' && in_.size() - rest > name.size() && sameFolded(in_.substr(rest, name.size()), name)) {
        unsigned char after = static_cast<unsigned char>(in_[rest + name.size()]);
        if (isSpace(after) || after == '/' || after == '>') break;
      }
      ++i_;
    }
  }
  if (i_ == begin) return nullptr;
  return emitText(begin, i_, content == Content::escapableRawText ? Token::text : Token::rawText);
}

// From after "<!--". The comment's content goes up to where its end begins, without the dashes
// that the input ends after.
void Tokenizer::comment(std::size_t start) {
  std::size_t begin = i_;
  auto done = [&](std::size_t dataEnd) {
    token_.data = in_.substr(begin, dataEnd - begin);
    emit(Token::comment, start);
  };
  // "<!-->" and "<!--->" are empty comments.
  if (peek() == '>' && !atEnd()) {
    ++i_;
    return done(begin);
  }
  if (peek() == '-' && peek(1) == '>') {
    i_ += 2;
    return done(begin);
  }
  for (;;) {
    if (atEnd()) return done(i_);
    if (peek() != '-' || peek(1) != '-') {
      ++i_;
      continue;
    }
    // Comment end: "-->", "--!>", or dashes that the comment holds.
    i_ += 2;
    std::size_t held = i_ - 2;  // the content so far
    for (;;) {
      if (atEnd()) return done(held);
      unsigned char e = peek();
      if (e == '>') {
        ++i_;
        return done(held);
      }
      if (e == '!') {
        if (peek(1) == '>') {
          i_ += 2;
          return done(held);
        }
        ++i_;
        held = i_;
        if (atEnd()) return done(held);
        // "--!-" goes on as the start of a new end.
        if (peek() == '-') {
          ++i_;
          if (atEnd()) return done(held);
          if (peek() == '-') {
            ++i_;
            held = i_ - 2;
            continue;
          }
          held = i_;
        }
        break;
      }
      if (e == '-') {
        ++i_;
        held = i_ - 2;
        continue;
      }
      held = i_;
      break;
    }
  }
}

void Tokenizer::bogusComment(std::size_t start) {
  std::size_t begin = i_;
  while (!atEnd() && peek() != '>') ++i_;
  token_.data = in_.substr(begin, i_ - begin);
  if (!atEnd()) ++i_;
  emit(Token::comment, start);
}

}  // namespace pricelist::html
