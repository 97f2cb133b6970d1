#include "pricelist/earlier/html.h"

#include <algorithm>
#include <array>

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

// What an element's content is read as: markup, text without tags, text without tags whose
// references are resolved, or text to the end of the input.
enum class Content { markup, rawText, escapableRawText, plainText };

// Asked of every start tag: the names are made once, not at every call, and only those of the
// name's length are compared.
Content contentOf(std::u32string_view name) {
  switch (name.size()) {
    case 3: return name == U"xmp" ? Content::rawText : Content::markup;
    case 5: return name == U"style" ? Content::rawText : name == U"title" ? Content::escapableRawText : Content::markup;
    case 6: return name == U"script" || name == U"iframe" ? Content::rawText : Content::markup;
    case 7: return name == U"noembed" ? Content::rawText : Content::markup;
    case 8: return name == U"noframes" ? Content::rawText : name == U"textarea" ? Content::escapableRawText : Content::markup;
    case 9: return name == U"plaintext" ? Content::plainText : Content::markup;
    default: return Content::markup;
  }
}

// The characters of the input, one at a time.
struct Characters {
  std::u32string_view in;
  std::size_t size() const { return in.size(); }
  char32_t operator[](std::size_t i) const { return in[i]; }
  bool run(std::size_t, std::size_t&) const { return false; }
  void decode(std::size_t, std::size_t, std::u32string&) const {}
};

// The bytes of the input: markup and ASCII one byte at a time, each run of other bytes decoded
// as a whole. A byte of 0x80 or above reads as itself, which is no character of the markup.
struct Bytes {
  std::string_view in;
  RunDecoder* decoder;
  std::size_t size() const { return in.size(); }
  char32_t operator[](std::size_t i) const { return static_cast<unsigned char>(in[i]); }
  // Whether a run of bytes to decode starts at `at`, and where it ends.
  bool run(std::size_t at, std::size_t& end) const {
    if (static_cast<unsigned char>(in[at]) < 0x80) return false;
    end = decoder->runEnd(in, at);
    return true;
  }
  void decode(std::size_t begin, std::size_t end, std::u32string& out) const {
    decoder->decode(in.substr(begin, end - begin), out);
  }
};

template <class Input>
class Tokenizer {
 public:
  Tokenizer(Input input, const TokenSink* sink) : in_(input), sink_(sink) {}

  void run() {
    while (i_ < in_.size()) {
      char32_t c = in_[i_];
      if (c == '<') {
        tagOpen();
      } else if (c == '&') {
        std::size_t start = i_++;
        characterReference(textAt(start).data, false);
      } else {
        appendNormalised(textAt(i_).data);
      }
    }
    closeText(i_);
  }

  // A text of its own: references resolved as in an attribute value.
  std::u32string resolve() {
    std::u32string out;
    while (i_ < in_.size()) {
      if (in_[i_] == '&') {
        ++i_;
        characterReference(out, true);
      } else {
        out += in_[i_++];
      }
    }
    return out;
  }

 private:
  bool atEnd() const { return i_ >= in_.size(); }
  char32_t peek(std::size_t ahead = 0) const { return i_ + ahead < in_.size() ? in_[i_ + ahead] : 0; }

  // A run of bytes that starts here, decoded onto `out` (lower case: in a name) and passed;
  // false when none starts here. No such run holds a character that ends or changes a token.
  bool takeRun(std::u32string& out, bool lowerCase) {
    std::size_t end = 0;
    if (!in_.run(i_, end)) return false;
    std::size_t from = out.size();
    in_.decode(i_, end, out);
    if (lowerCase)
      for (std::size_t k = from; k < out.size(); ++k) out[k] = lower(out[k]);
    i_ = end;
    return true;
  }

  // The current character onto `out`, CR LF and a lone CR as LF, as the input stream gives them.
  void appendNormalised(std::u32string& out) {
    if (takeRun(out, false)) return;
    char32_t c = in_[i_++];
    if (c == '\r') {
      if (peek() == '\n') ++i_;
      c = '\n';
    }
    out += c;
  }

  // The open text token of that kind, opened at `start` if there is none.
  Token& textAt(std::size_t start, Token::Kind kind = Token::text) {
    if (!textOpen_ || text_.kind != kind) {
      closeText(start);
      text_.kind = kind;
      text_.data.clear();
      text_.begin = start;
      textOpen_ = true;
    }
    return text_;
  }
  // Text ends where what follows it begins.
  void closeText(std::size_t at) {
    if (!textOpen_) return;
    text_.end = at;
    textOpen_ = false;
    (*sink_)(text_);
  }
  void emit(Token& token) {
    closeText(token.begin);
    token.end = i_;
    (*sink_)(token);
  }

  void tagOpen() {
    std::size_t start = i_++;
    char32_t c = peek();
    if (c == '!') {
      ++i_;
      markupDeclaration(start);
    } else if (c == '/') {
      ++i_;
      c = peek();
      if (isAsciiAlpha(c)) {
        tag(start, Token::endTag);
      } else if (c == '>') {
        ++i_;  // "</>" is dropped
        closeText(start);
      } else if (atEnd()) {
        textAt(start).data += U"</";
      } else {
        bogusComment(start);
      }
    } else if (isAsciiAlpha(c)) {
      tag(start, Token::startTag);
    } else if (c == '?') {
      bogusComment(start);
    } else {
      textAt(start).data += '<';
    }
  }

  void tag(std::size_t start, Token::Kind kind) {
    tagStart_ = start;
    // One token for every tag, so that its strings keep their room from one tag to the next.
    Token& t = tag_;
    t.kind = kind;
    t.name.clear();
    // The attributes' strings go back to the pool with their room, for the tags to come.
    for (Attribute& a : t.attributes) spare_.push_back(std::move(a));
    t.attributes.clear();
    t.selfClosing = false;
    t.begin = start;
    // Tag name.
    for (;;) {
      if (atEnd()) return dropTag();
      if (takeRun(t.name, true)) continue;
      char32_t c = in_[i_++];
      if (isSpace(c)) break;
      if (c == '/') {
        if (selfClosing(t)) return emitTag(t);
        break;
      }
      if (c == '>') return emitTag(t);
      t.name += c == 0 ? 0xFFFD : lower(c);
    }
    // Attributes.
    for (;;) {
      while (!atEnd() && isSpace(peek())) ++i_;
      if (atEnd()) return dropTag();
      char32_t c = peek();
      if (c == '>') {
        ++i_;
        return emitTag(t);
      }
      if (c == '/') {
        ++i_;
        if (selfClosing(t)) return emitTag(t);
        if (atEnd()) return dropTag();
        continue;
      }
      Attribute a;
      if (!spare_.empty()) {
        a = std::move(spare_.back());
        spare_.pop_back();
        a.name.clear();
        a.value.clear();
      }
      // An "=" that opens a name belongs to it.
      if (c == '=') {
        a.name += c;
        ++i_;
      }
      while (!atEnd() && !isSpace(peek()) && peek() != '/' && peek() != '>' && peek() != '=') {
        if (takeRun(a.name, true)) continue;
        char32_t n = in_[i_++];
        a.name += n == 0 ? 0xFFFD : lower(n);
      }
      while (!atEnd() && isSpace(peek())) ++i_;
      if (peek() == '=' && !atEnd()) {
        ++i_;
        while (!atEnd() && isSpace(peek())) ++i_;
        if (atEnd()) return dropTag();
        if (!attributeValue(a.value)) return dropTag();
      }
      bool repeated = std::any_of(t.attributes.begin(), t.attributes.end(),
                                  [&](const Attribute& other) { return other.name == a.name; });
      (repeated ? spare_ : t.attributes).push_back(std::move(a));
    }
  }

  // After a "/" in a tag: whether a ">" follows, which closes the tag as self-closing.
  bool selfClosing(Token& t) {
    if (peek() == '>' && !atEnd()) {
      ++i_;
      t.selfClosing = true;
      return true;
    }
    return false;
  }

  // False when the input ends inside the value.
  bool attributeValue(std::u32string& value) {
    char32_t c = peek();
    if (c == '"' || c == '\'') {
      ++i_;
      for (;;) {
        if (atEnd()) return false;
        char32_t v = peek();
        if (v == c) {
          ++i_;
          return true;
        }
        if (v == '&') {
          ++i_;
          characterReference(value, true);
        } else if (v == 0) {
          ++i_;
          value += 0xFFFD;
        } else {
          appendNormalised(value);
        }
      }
    }
    if (c == '>') return true;  // a missing value: the tag ends here
    for (;;) {
      if (atEnd()) return false;
      char32_t v = peek();
      if (isSpace(v) || v == '>') return true;
      if (v == '&') {
        ++i_;
        characterReference(value, true);
      } else if (!takeRun(value, false)) {
        ++i_;
        value += v == 0 ? 0xFFFD : v;
      }
    }
  }

  void dropTag() {
    closeText(std::min(tagStart_, in_.size()));
    i_ = in_.size();
  }

  // The name stays as it is until the next tag, which the raw text before it reads up to.
  void emitTag(Token& t) {
    std::u32string_view name = t.name;
    Token::Kind kind = t.kind;
    if (kind == Token::endTag) {
      for (Attribute& a : t.attributes) spare_.push_back(std::move(a));
      t.attributes.clear();
      t.selfClosing = false;
    }
    emit(t);
    if (kind != Token::startTag) return;
    switch (contentOf(name)) {
      case Content::markup: break;
      case Content::plainText:
        while (!atEnd()) appendNormalised(textAt(i_, Token::rawText).data);
        break;
      case Content::rawText: rawTextUntilEndOf(name, false); break;
      case Content::escapableRawText: rawTextUntilEndOf(name, true); break;
    }
  }

  // The content of <style>, <title> and their like, up to the end tag that closes it, which is
  // then read as a tag.
  void rawTextUntilEndOf(std::u32string_view name, bool references) {
    for (;;) {
      if (atEnd()) return;
      char32_t c = peek();
      if (c == '<' && peek(1) == '/') {
        std::size_t rest = i_ + 2;
        bool named = in_.size() - rest >= name.size();
        for (std::size_t k = 0; named && k < name.size(); ++k) named = lower(in_[rest + k]) == name[k];
        if (named && in_.size() - rest > name.size()) {
          char32_t after = in_[rest + name.size()];
          if (isSpace(after) || after == '/' || after == '>') return;
        }
      }
      Token::Kind kind = references ? Token::text : Token::rawText;
      if (c == '&' && references) {
        std::size_t start = i_++;
        characterReference(textAt(start, kind).data, false);
      } else {
        appendNormalised(textAt(i_, kind).data);
      }
    }
  }

  void markupDeclaration(std::size_t start) {
    if (peek() == '-' && peek(1) == '-' && i_ + 1 < in_.size()) {
      i_ += 2;
      return comment(start);
    }
    if (startsWithFolded("doctype")) {
      i_ += 7;
      Token t{.kind = Token::doctype, .begin = start};
      while (!atEnd() && peek() != '>')
        if (!takeRun(t.data, false)) t.data += in_[i_++];
      if (!atEnd()) ++i_;
      return emit(t);
    }
    bogusComment(start);  // "<![if !vml]>" and "<![CDATA[" outside foreign content among them
  }

  // From after "<!--".
  void comment(std::size_t start) {
    Token t{.kind = Token::comment, .begin = start};
    // "<!-->" and "<!--->" are empty comments.
    if (peek() == '>' && !atEnd()) {
      ++i_;
      return emit(t);
    }
    if (peek() == '-' && peek(1) == '>') {
      i_ += 2;
      return emit(t);
    }
    for (;;) {
      if (atEnd()) return emit(t);
      char32_t c = in_[i_];
      if (c == '-' && peek(1) == '-') {
        // Comment end: "-->", "--!>", or dashes that the comment holds.
        i_ += 2;
        for (;;) {
          if (atEnd()) return emit(t);
          char32_t e = peek();
          if (e == '>') {
            ++i_;
            return emit(t);
          }
          if (e == '!') {
            if (peek(1) == '>') {
              i_ += 2;
              return emit(t);
            }
            ++i_;
            t.data += U"--!";
            if (atEnd()) return emit(t);
            // "--!-" goes on as the start of a new end.
            if (peek() == '-') {
              ++i_;
              if (atEnd()) return emit(t);
              if (peek() == '-') {
                ++i_;
                continue;
              }
              t.data += '-';
            }
            break;
          }
          if (e == '-') {
            ++i_;
            t.data += '-';
            continue;
          }
          t.data += U"--";
          break;
        }
        continue;
      }
      if (c == 0) {
        ++i_;
        t.data += 0xFFFD;
        continue;
      }
      appendNormalised(t.data);
    }
  }

  void bogusComment(std::size_t start) {
    Token t{.kind = Token::comment, .begin = start};
    while (!atEnd() && peek() != '>') {
      if (peek() == 0) {
        ++i_;
        t.data += 0xFFFD;
      } else {
        appendNormalised(t.data);
      }
    }
    if (!atEnd()) ++i_;
    emit(t);
  }

  // From after "&"; appends what the reference stands for, or the "&" itself.
  void characterReference(std::u32string& out, bool inAttribute) {
    char32_t c = peek();
    if (c == '#' && !atEnd()) return numericReference(out);
    if (!isAsciiAlnum(c) || atEnd()) {
      out += '&';
      return;
    }
    // "&nbsp;", which word processors write into every empty cell, without a look in the table.
    if (startsWith("nbsp;")) {
      i_ += 5;
      out += 0xA0;
      return;
    }
    std::size_t runEnd = i_;
    while (runEnd < in_.size() && runEnd - i_ < 40 && isAsciiAlnum(in_[runEnd])) ++runEnd;
    std::string run;  // letters and digits only
    for (std::size_t k = i_; k < runEnd; ++k) run += static_cast<char>(in_[k]);
    if (runEnd < in_.size() && in_[runEnd] == ';') {
      if (const NamedReference* e = namedReference(run)) {
        i_ = runEnd + 1;
        out += e->code;
        return;
      }
    }
    // Without its semicolon only an old name counts, the longest one the run begins with.
    for (std::size_t length = run.size(); length > 0; --length) {
      const NamedReference* e = namedReference(std::string_view(run).substr(0, length));
      if (!e || !e->legacy) continue;
      char32_t next = i_ + length < in_.size() ? in_[i_ + length] : 0;
      // In an attribute "&copy=1" stays as it is: it is most likely part of an address.
      if (inAttribute && (next == '=' || isAsciiAlnum(next))) break;
      i_ += length;
      out += e->code;
      return;
    }
    out += '&';
  }

  // From "#".
  void numericReference(std::u32string& out) {
    std::size_t start = i_++;
    bool hex = peek() == 'x' || peek() == 'X';
    if (hex && i_ < in_.size()) ++i_;
    std::size_t digits = i_;
    unsigned long value = 0;
    while (!atEnd() && (hex ? isHexDigit(peek()) : isAsciiDigit(peek()))) {
      value = value * (hex ? 16 : 10) + (hex ? hexValue(peek()) : peek() - '0');
      if (value > 0x10FFFF) value = 0x110000;  // stays too large, and never overflows
      ++i_;
    }
    if (i_ == digits) {  // no digits: "&#" and an "x" stay text
      i_ = start;
      out += '&';
      return;
    }
    if (!atEnd() && peek() == ';') ++i_;
    char32_t code = static_cast<char32_t>(value);
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
      code = 0xFFFD;
    else if (code >= 0x80 && code <= 0x9F)
      code = c1Replacements[code - 0x80];
    out += code;
  }

  // Whether the input goes on with the word.
  bool startsWith(std::string_view word) const {
    if (in_.size() - i_ < word.size()) return false;
    for (std::size_t k = 0; k < word.size(); ++k)
      if (in_[i_ + k] != static_cast<unsigned char>(word[k])) return false;
    return true;
  }
  // Whether the input goes on with the word, case ignored.
  bool startsWithFolded(std::string_view word) const {
    if (in_.size() - i_ < word.size()) return false;
    for (std::size_t k = 0; k < word.size(); ++k)
      if (lower(in_[i_ + k]) != static_cast<unsigned char>(word[k])) return false;
    return true;
  }

  Input in_;
  std::size_t i_ = 0;
  const TokenSink* sink_;
  Token text_, tag_;
  std::vector<Attribute> spare_;  // attributes of tags read before, emptied
  bool textOpen_ = false;  // text_ goes on
  std::size_t tagStart_ = 0;
};

}  // namespace

const std::u32string* Token::attribute(std::u32string_view attributeName) const {
  for (const Attribute& a : attributes)
    if (a.name == attributeName) return &a.value;
  return nullptr;
}

bool isSpace(char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

void tokenize(std::u32string_view input, const TokenSink& sink) { Tokenizer<Characters>({input}, &sink).run(); }

void tokenize(std::string_view bytes, RunDecoder& decoder, const TokenSink& sink) {
  Tokenizer<Bytes>({bytes, &decoder}, &sink).run();
}

std::vector<Token> tokenize(std::u32string_view input) {
  std::vector<Token> tokens;
  tokenize(input, [&](const Token& t) { tokens.push_back(t); });
  return tokens;
}

std::u32string resolveReferences(std::u32string_view input) { return Tokenizer<Characters>({input}, nullptr).resolve(); }

}  // namespace pricelist::html
