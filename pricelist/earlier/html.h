// A tokenizer for the HTML that word processors save, after the WHATWG HTML standard's tokenizer:
// tags with their attributes, text with character references resolved, comments, and the raw
// text of elements such as <style> and <script>, which holds no tags. It reads what it needs to
// find a page's table again; it builds no tree and runs no script.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pricelist::html {

struct Attribute {
  std::u32string name;  // lower case
  std::u32string value;
};

struct Token {
  enum Kind { startTag, endTag, text, rawText, comment, doctype } kind = text;
  std::u32string name = {};  // tags: the name in lower case
  std::vector<Attribute> attributes = {};  // start tags; a repeated name keeps its first value
  bool selfClosing = false;
  std::u32string data = {};  // text and comments, line breaks as LF
  std::size_t begin = 0, end = 0;  // where the token stands in the input

  // The value of the attribute, or nothing.
  const std::u32string* attribute(std::u32string_view attributeName) const;
};

// The tokens of the whole input, in order, each handed to `sink` as it is read; a token lives
// only as long as the call. Text next to text is one token. A tag that the input ends inside is
// dropped, as the standard drops it.
using TokenSink = std::function<void(const Token&)>;
void tokenize(std::u32string_view input, const TokenSink& sink);
std::vector<Token> tokenize(std::u32string_view input);  // the same, all kept

// How the bytes of a page become characters, for reading it without decoding it whole first:
// markup and ASCII are read a byte at a time, and each run of other bytes is decoded as a whole.
// A run starts at a byte of 0x80 or above; it holds no byte of the markup's characters (< > & "
// ' = / - ! and the spaces), and it ends where a character does.
struct RunDecoder {
  virtual ~RunDecoder() = default;
  virtual std::size_t runEnd(std::string_view bytes, std::size_t at) = 0;
  virtual void decode(std::string_view run, std::u32string& out) = 0;
};
// The tokens of the characters the bytes stand for, as the other tokenize gives them for the
// decoded page, except that a token's place counts bytes.
void tokenize(std::string_view bytes, RunDecoder& decoder, const TokenSink& sink);

// The input with every character reference resolved, as in an attribute value.
std::u32string resolveReferences(std::u32string_view input);

bool isSpace(char32_t c);  // the standard's ASCII whitespace, CR included

}  // namespace pricelist::html
