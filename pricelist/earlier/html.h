// A tokenizer for the HTML that word processors save, after the WHATWG HTML standard's tokenizer:
// tags with their attributes, text, comments, and the raw text of elements such as <style> and
// <script>, which holds no tags. It reads what it needs to find a page's table again; it builds
// no tree and runs no script.
//
// It reads the page's bytes as they are, and a token is a view into them: nothing is decoded or
// copied. The markup is ASCII in every character set the pages come in, and in those it reads
// (GBK, whose trail bytes start at 0x40, and UTF-8) no byte of a character beyond ASCII is one of
// the markup's (< > & " ' = / ! - ? and the spaces): the tokens stand where they stand for the
// characters the bytes mean. Character references are resolved by whoever reads a text or a
// value (reference()), as the standard resolves them there.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pricelist::html {

struct Attribute {
  std::string_view name;   // as written; compare with is()
  std::string_view value;  // as written, without its quotes: references unresolved
};

struct Token {
  enum Kind { startTag, endTag, text, rawText, comment, doctype } kind = text;
  std::string_view name = {};                 // tags: as written
  std::vector<Attribute> attributes = {};     // start tags; a repeated name keeps its first value
  bool selfClosing = false;
  // Text: as written, references and line breaks unresolved. Raw text: as written. Comments and
  // doctypes: their content, without the markup around it.
  std::string_view data = {};
  std::size_t begin = 0, end = 0;  // where the token stands in the input

  // Whether the tag has that name (lower case), case ignored as the standard ignores it.
  bool is(std::string_view lowerName) const;
  // The attribute of that name (lower case), or null.
  const Attribute* attribute(std::string_view lowerName) const;
};

// Whether `name` is `lowerName`, ASCII letters' case ignored.
inline bool sameName(std::string_view name, std::string_view lowerName) {
  if (name.size() != lowerName.size()) return false;
  for (std::size_t k = 0; k < name.size(); ++k) {
    char c = name[k];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c) != lowerName[k]) return false;
  }
  return true;
}

// The tokens of the input, one at a time. Text next to text is one token. A tag that the input
// ends inside is dropped, as the standard drops it.
class Tokenizer {
 public:
  explicit Tokenizer(std::string_view input) : in_(input) {}
  // The next token, which lives until the next call; null at the end of the input.
  const Token* next();

 private:
  enum class Found;
  bool atEnd() const { return i_ >= in_.size(); }
  unsigned char peek(std::size_t ahead = 0) const {
    return i_ + ahead < in_.size() ? static_cast<unsigned char>(in_[i_ + ahead]) : 0;
  }
  // Where the first `c` from `from` on stands, or the input's end.
  std::size_t find(char c, std::size_t from) const;
  // Where the bytes from the current one on stop being (`while_`), or being not, of that kind.
  std::size_t skip(unsigned char kind, bool while_) const;
  const Token* deliver(const Token* t);
  Found markup(std::size_t start);
  Found tag(std::size_t start, Token::Kind kind);
  bool selfClosing();
  bool attributeValue(std::string_view& value);
  const Token* rawTextAfter(std::string_view name);
  void comment(std::size_t start);
  void bogusComment(std::size_t start);
  void emit(Token::Kind kind, std::size_t begin);
  const Token* emitText(std::size_t begin, std::size_t end, Token::Kind kind);

  std::string_view in_;
  std::size_t i_ = 0;
  Token token_, text_;              // the tag, comment or doctype read last; the text read last
  const Token* pending_ = nullptr;  // a token read behind the text returned first
  bool rawTextNext_ = false;        // the start tag returned last opens raw text
};

// A character reference at input[at], right after its "&", as the standard reads it in text or,
// `inAttribute`, in an attribute value: where it ends, and the character it stands for; `at`
// itself when the "&" stands for itself.
struct Reference {
  std::size_t end;
  char32_t code;
};
Reference reference(std::string_view input, std::size_t at, bool inAttribute);
Reference reference(std::u32string_view input, std::size_t at, bool inAttribute);

// The input with every character reference resolved, as in an attribute value.
std::u32string resolveReferences(std::u32string_view input);

bool isSpace(char32_t c);  // the standard's ASCII whitespace, CR included

}  // namespace pricelist::html
