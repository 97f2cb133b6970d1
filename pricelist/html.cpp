#include "pricelist/html.h"

#include <algorithm>
#include <array>

namespace pricelist::html {
namespace {

struct Entity {
  std::string_view name;
  char32_t code;
  bool legacy;  // also recognised without its semicolon, as old pages write it
};

// The named references of HTML 4, which are the ones word processors write, and "apos".
constexpr Entity entities[] = {
    {"AElig", 0xC6, true}, {"AMP", 0x26, true}, {"Aacute", 0xC1, true}, {"Acirc", 0xC2, true},
    {"Agrave", 0xC0, true}, {"Alpha", 0x391, false}, {"Aring", 0xC5, true}, {"Atilde", 0xC3, true},
    {"Auml", 0xC4, true}, {"Beta", 0x392, false}, {"COPY", 0xA9, true}, {"Ccedil", 0xC7, true},
    {"Chi", 0x3A7, false}, {"Dagger", 0x2021, false}, {"Delta", 0x394, false}, {"ETH", 0xD0, true},
    {"Eacute", 0xC9, true}, {"Ecirc", 0xCA, true}, {"Egrave", 0xC8, true}, {"Epsilon", 0x395, false},
    {"Eta", 0x397, false}, {"Euml", 0xCB, true}, {"GT", 0x3E, true}, {"Gamma", 0x393, false},
    {"Iacute", 0xCD, true}, {"Icirc", 0xCE, true}, {"Igrave", 0xCC, true}, {"Iota", 0x399, false},
    {"Iuml", 0xCF, true}, {"Kappa", 0x39A, false}, {"LT", 0x3C, true}, {"Lambda", 0x39B, false},
    {"Mu", 0x39C, false}, {"Ntilde", 0xD1, true}, {"Nu", 0x39D, false}, {"OElig", 0x152, false},
    {"Oacute", 0xD3, true}, {"Ocirc", 0xD4, true}, {"Ograve", 0xD2, true}, {"Omega", 0x3A9, false},
    {"Omicron", 0x39F, false}, {"Oslash", 0xD8, true}, {"Otilde", 0xD5, true}, {"Ouml", 0xD6, true},
    {"Phi", 0x3A6, false}, {"Pi", 0x3A0, false}, {"Prime", 0x2033, false}, {"Psi", 0x3A8, false},
    {"QUOT", 0x22, true}, {"REG", 0xAE, true}, {"Rho", 0x3A1, false}, {"Scaron", 0x160, false},
    {"Sigma", 0x3A3, false}, {"THORN", 0xDE, true}, {"Tau", 0x3A4, false}, {"Theta", 0x398, false},
    {"Uacute", 0xDA, true}, {"Ucirc", 0xDB, true}, {"Ugrave", 0xD9, true}, {"Upsilon", 0x3A5, false},
    {"Uuml", 0xDC, true}, {"Xi", 0x39E, false}, {"Yacute", 0xDD, true}, {"Yuml", 0x178, false},
    {"Zeta", 0x396, false}, {"aacute", 0xE1, true}, {"acirc", 0xE2, true}, {"acute", 0xB4, true},
    {"aelig", 0xE6, true}, {"agrave", 0xE0, true}, {"alefsym", 0x2135, false}, {"alpha", 0x3B1, false},
    {"amp", 0x26, true}, {"and", 0x2227, false}, {"ang", 0x2220, false}, {"apos", 0x27, false},
    {"aring", 0xE5, true}, {"asymp", 0x2248, false}, {"atilde", 0xE3, true}, {"auml", 0xE4, true},
    {"bdquo", 0x201E, false}, {"beta", 0x3B2, false}, {"brvbar", 0xA6, true}, {"bull", 0x2022, false},
    {"cap", 0x2229, false}, {"ccedil", 0xE7, true}, {"cedil", 0xB8, true}, {"cent", 0xA2, true},
    {"chi", 0x3C7, false}, {"circ", 0x2C6, false}, {"clubs", 0x2663, false}, {"cong", 0x2245, false},
    {"copy", 0xA9, true}, {"crarr", 0x21B5, false}, {"cup", 0x222A, false}, {"curren", 0xA4, true},
    {"dArr", 0x21D3, false}, {"dagger", 0x2020, false}, {"darr", 0x2193, false}, {"deg", 0xB0, true},
    {"delta", 0x3B4, false}, {"diams", 0x2666, false}, {"divide", 0xF7, true}, {"eacute", 0xE9, true},
    {"ecirc", 0xEA, true}, {"egrave", 0xE8, true}, {"empty", 0x2205, false}, {"emsp", 0x2003, false},
    {"ensp", 0x2002, false}, {"epsilon", 0x3B5, false}, {"equiv", 0x2261, false}, {"eta", 0x3B7, false},
    {"eth", 0xF0, true}, {"euml", 0xEB, true}, {"euro", 0x20AC, false}, {"exist", 0x2203, false},
    {"fnof", 0x192, false}, {"forall", 0x2200, false}, {"frac12", 0xBD, true}, {"frac14", 0xBC, true},
    {"frac34", 0xBE, true}, {"frasl", 0x2044, false}, {"gamma", 0x3B3, false}, {"ge", 0x2265, false},
    {"gt", 0x3E, true}, {"hArr", 0x21D4, false}, {"harr", 0x2194, false}, {"hearts", 0x2665, false},
    {"hellip", 0x2026, false}, {"iacute", 0xED, true}, {"icirc", 0xEE, true}, {"iexcl", 0xA1, true},
    {"igrave", 0xEC, true}, {"image", 0x2111, false}, {"infin", 0x221E, false}, {"int", 0x222B, false},
    {"iota", 0x3B9, false}, {"iquest", 0xBF, true}, {"isin", 0x2208, false}, {"iuml", 0xEF, true},
    {"kappa", 0x3BA, false}, {"lArr", 0x21D0, false}, {"lambda", 0x3BB, false}, {"lang", 0x2329, false},
    {"laquo", 0xAB, true}, {"larr", 0x2190, false}, {"lceil", 0x2308, false}, {"ldquo", 0x201C, false},
    {"le", 0x2264, false}, {"lfloor", 0x230A, false}, {"lowast", 0x2217, false}, {"loz", 0x25CA, false},
    {"lrm", 0x200E, false}, {"lsaquo", 0x2039, false}, {"lsquo", 0x2018, false}, {"lt", 0x3C, true},
    {"macr", 0xAF, true}, {"mdash", 0x2014, false}, {"micro", 0xB5, true}, {"middot", 0xB7, true},
    {"minus", 0x2212, false}, {"mu", 0x3BC, false}, {"nabla", 0x2207, false}, {"nbsp", 0xA0, true},
    {"ndash", 0x2013, false}, {"ne", 0x2260, false}, {"ni", 0x220B, false}, {"not", 0xAC, true},
    {"notin", 0x2209, false}, {"nsub", 0x2284, false}, {"ntilde", 0xF1, true}, {"nu", 0x3BD, false},
    {"oacute", 0xF3, true}, {"ocirc", 0xF4, true}, {"oelig", 0x153, false}, {"ograve", 0xF2, true},
    {"oline", 0x203E, false}, {"omega", 0x3C9, false}, {"omicron", 0x3BF, false}, {"oplus", 0x2295, false},
    {"or", 0x2228, false}, {"ordf", 0xAA, true}, {"ordm", 0xBA, true}, {"oslash", 0xF8, true},
    {"otilde", 0xF5, true}, {"otimes", 0x2297, false}, {"ouml", 0xF6, true}, {"para", 0xB6, true},
    {"part", 0x2202, false}, {"permil", 0x2030, false}, {"perp", 0x22A5, false}, {"phi", 0x3C6, false},
    {"pi", 0x3C0, false}, {"piv", 0x3D6, false}, {"plusmn", 0xB1, true}, {"pound", 0xA3, true},
    {"prime", 0x2032, false}, {"prod", 0x220F, false}, {"prop", 0x221D, false}, {"psi", 0x3C8, false},
    {"quot", 0x22, true}, {"rArr", 0x21D2, false}, {"radic", 0x221A, false}, {"rang", 0x232A, false},
    {"raquo", 0xBB, true}, {"rarr", 0x2192, false}, {"rceil", 0x2309, false}, {"rdquo", 0x201D, false},
    {"real", 0x211C, false}, {"reg", 0xAE, true}, {"rfloor", 0x230B, false}, {"rho", 0x3C1, false},
    {"rlm", 0x200F, false}, {"rsaquo", 0x203A, false}, {"rsquo", 0x2019, false}, {"sbquo", 0x201A, false},
    {"scaron", 0x161, false}, {"sdot", 0x22C5, false}, {"sect", 0xA7, true}, {"shy", 0xAD, true},
    {"sigma", 0x3C3, false}, {"sigmaf", 0x3C2, false}, {"sim", 0x223C, false}, {"spades", 0x2660, false},
    {"sub", 0x2282, false}, {"sube", 0x2286, false}, {"sum", 0x2211, false}, {"sup", 0x2283, false},
    {"sup1", 0xB9, true}, {"sup2", 0xB2, true}, {"sup3", 0xB3, true}, {"supe", 0x2287, false},
    {"szlig", 0xDF, true}, {"tau", 0x3C4, false}, {"there4", 0x2234, false}, {"theta", 0x3B8, false},
    {"thetasym", 0x3D1, false}, {"thinsp", 0x2009, false}, {"thorn", 0xFE, true}, {"tilde", 0x2DC, false},
    {"times", 0xD7, true}, {"trade", 0x2122, false}, {"uArr", 0x21D1, false}, {"uacute", 0xFA, true},
    {"uarr", 0x2191, false}, {"ucirc", 0xFB, true}, {"ugrave", 0xF9, true}, {"uml", 0xA8, true},
    {"upsih", 0x3D2, false}, {"upsilon", 0x3C5, false}, {"uuml", 0xFC, true}, {"weierp", 0x2118, false},
    {"xi", 0x3BE, false}, {"yacute", 0xFD, true}, {"yen", 0xA5, true}, {"yuml", 0xFF, true},
    {"zeta", 0x3B6, false}, {"zwj", 0x200D, false}, {"zwnj", 0x200C, false},
};

const Entity* findEntity(std::u32string_view name) {
  std::string ascii(name.begin(), name.end());  // the caller passes ASCII letters and digits only
  auto it = std::lower_bound(std::begin(entities), std::end(entities), ascii,
                             [](const Entity& e, const std::string& n) { return e.name < n; });
  return it != std::end(entities) && it->name == ascii ? it : nullptr;
}

}  // namespace

std::optional<std::string_view> referenceName(char32_t code) {
  // "apos" is no name of HTML 4, and the capitals are old spellings of names it has in lower case.
  for (const Entity& e : entities)
    if (e.code == code && e.name != "apos" && !std::all_of(e.name.begin(), e.name.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
      return e.name;
  return std::nullopt;
}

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

bool startsWithFolded(std::u32string_view s, std::string_view word) {
  if (s.size() < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (lower(s[i]) != static_cast<unsigned char>(word[i])) return false;
  return true;
}

bool isRawTextElement(std::u32string_view name) {
  for (std::u32string_view raw : {U"style", U"script", U"xmp", U"iframe", U"noembed", U"noframes"})
    if (name == raw) return true;
  return false;
}
bool isEscapableRawTextElement(std::u32string_view name) { return name == U"title" || name == U"textarea"; }

class Tokenizer {
 public:
  Tokenizer(std::u32string_view input, const TokenSink* sink) : in_(input), sink_(sink) {}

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

  // The current character onto `out`, CR LF and a lone CR as LF, as the input stream gives them.
  void appendNormalised(std::u32string& out) {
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
      } else {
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
    if (name == U"plaintext") {
      while (!atEnd()) appendNormalised(textAt(i_, Token::rawText).data);
    } else if (isRawTextElement(name)) {
      rawTextUntilEndOf(name, false);
    } else if (isEscapableRawTextElement(name)) {
      rawTextUntilEndOf(name, true);
    }
  }

  // The content of <style>, <title> and their like, up to the end tag that closes it, which is
  // then read as a tag.
  void rawTextUntilEndOf(std::u32string_view name, bool references) {
    for (;;) {
      if (atEnd()) return;
      char32_t c = peek();
      if (c == '<' && peek(1) == '/') {
        std::u32string_view rest = in_.substr(i_ + 2);
        bool named = rest.size() >= name.size();
        for (std::size_t k = 0; named && k < name.size(); ++k) named = lower(rest[k]) == name[k];
        if (named && rest.size() > name.size()) {
          char32_t after = rest[name.size()];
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
    std::u32string_view rest = in_.substr(i_);
    if (rest.starts_with(U"--")) {
      i_ += 2;
      return comment(start);
    }
    if (startsWithFolded(rest, "doctype")) {
      i_ += 7;
      Token t{.kind = Token::doctype, .begin = start};
      while (!atEnd() && peek() != '>') t.data += in_[i_++];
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
    std::size_t runEnd = i_;
    while (runEnd < in_.size() && runEnd - i_ < 40 && isAsciiAlnum(in_[runEnd])) ++runEnd;
    std::u32string_view run = in_.substr(i_, runEnd - i_);
    if (runEnd < in_.size() && in_[runEnd] == ';') {
      if (const Entity* e = findEntity(run)) {
        i_ = runEnd + 1;
        out += e->code;
        return;
      }
    }
    // Without its semicolon only an old name counts, the longest one the run begins with.
    for (std::size_t length = run.size(); length > 0; --length) {
      const Entity* e = findEntity(run.substr(0, length));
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

  std::u32string_view in_;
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

void tokenize(std::u32string_view input, const TokenSink& sink) { Tokenizer(input, &sink).run(); }

std::vector<Token> tokenize(std::u32string_view input) {
  std::vector<Token> tokens;
  tokenize(input, [&](const Token& t) { tokens.push_back(t); });
  return tokens;
}

std::u32string resolveReferences(std::u32string_view input) { return Tokenizer(input, nullptr).resolve(); }

}  // namespace pricelist::html
