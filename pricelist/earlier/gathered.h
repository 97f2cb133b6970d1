// Text of an earlier page gathered as a reader sees it, each character with its look: spaces run
// together, blocks on lines of their own, blanks at the ends of lines left out. The reading of the
// list for its pictures and the carrying of a formatted cell into the new page both gather so.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pricelist/earlier/characters.h"
#include "pricelist/earlier/html.h"
#include "pricelist/earlier/look.h"

namespace pricelist {

// The size a picture is shown at, as the page gives it, in CSS pixels; 0 where it gives none.
struct ShownSize {
  unsigned width = 0, height = 0;
  bool operator==(const ShownSize&) const = default;
};

// A paragraph of the body outside its tables: its text with its look, the pictures it shows,
// whether it is an item of a list.
struct Paragraph {
  enum class Item { none, bullet, number } item = Item::none;
  std::vector<TextPiece> pieces;
  std::vector<std::u16string> sources;
  std::vector<ShownSize> sizes;
  bool operator==(const Paragraph&) const = default;
};

class Gathered {
 public:
  void text(std::u32string_view s, const Look& look);
  void lineBreak();
  // A block begins or ends: what follows starts a line of its own, once there is text.
  void block();
  // The other's text on a line of its own after this one's.
  void lineOf(const Gathered& other);
  // The other's text after this one's on the same line, a space between them.
  void besides(const Gathered& other);
  bool empty() const { return chars_.empty(); }
  // Blanks at either end of each line left out, and blank lines at either end of all; line breaks
  // as LF, each taking the look of the text before it.
  std::vector<TextPiece> pieces() const;

 private:
  struct Char {
    char16_t c;
    std::uint32_t look;  // into looks_
  };
  std::uint32_t lookIndex(const Look& look);
  void put(char16_t c, std::uint32_t look) { chars_.push_back({c, look}); }
  void breakLine();
  std::vector<Char> chars_;
  std::vector<Look> looks_ = {Look{}};  // the looks the characters have, the plain one first
  bool space_ = false, block_ = false;
};

// The classes of a page's style sheets and what they declare, as Writer's XHTML filter gives a
// text its look: by a class of its own (.P1 { font-size:14pt }).
class StyleSheet {
 public:
  // A style sheet's text: its rules' classes, each with the declarations it holds.
  void read(std::string_view css, PageCharacters& characters);
  // What the classes of an element's class attribute declare, one after the other.
  std::u16string declared(std::u16string_view classes) const;
  // Whether they give a look of their own: more than the size and face most of the sheet's
  // classes have, which are the page's.
  bool formats(std::u16string_view classes) const;
  bool empty() const { return classes_.empty(); }
  // The size and face most of its classes declare: the page's own, no look of the seller's.
  const Look& common() const { return common_; }

 private:
  std::vector<std::pair<std::u16string, std::u16string>> classes_;  // name in lower case, declarations
  Look common_;
};

// The look an element gives what it holds, on top of the look around it (look.h's within), from
// its tag and attributes as the page's characters read them, and the classes of the page's style
// sheet it names. A header cell and a heading are bold; a link's own colour and underline are the
// link's.
Look lookInside(const html::Token& t, const Look& outer, PageCharacters& characters, const StyleSheet* sheet = nullptr);

// Whether the element holds nothing and ends where it begins.
bool isVoid(std::string_view name);
// Whether it begins a line of its own, as a reader sees the page.
bool isBlock(std::string_view name);

// The bullet or number Word and WPS write before each item of a list for the browsers that show
// no list of their own: inside <![if !supportLists]> ... <![endif]>, or (Word's filtered pages)
// as a span in a symbol font before a span of a 7-point font that spaces it from the item. The
// item's paragraph is an item of a list; what marks it is no text of the seller's.
class WordListMarks {
 public:
  using Item = Paragraph::Item;
  // Whether the token belongs to a mark, which the text leaves out; `paragraphEmpty`: nothing of
  // the paragraph's text came yet.
  bool skip(const html::Token& t, bool paragraphEmpty, PageCharacters& characters);
  // What the paragraph read since the last call was an item of, and the next paragraph begins.
  Item paragraphEnds() { return std::exchange(item_, Item::none); }

 private:
  int depth_ = 0;        // spans open inside a mark
  bool conditional_ = false;
  std::u32string marked_;  // the text of the mark
  Item item_ = Item::none;
};

// The looks open around a text as the elements of a page give them, each closed by its own end
// tag; a paragraph ends one still open.
class OpenLooks {
 public:
  explicit OpenLooks(Look base = {}, const StyleSheet* sheet = nullptr) : base_(std::move(base)), sheet_(sheet) {}
  const Look& look() const { return frames_.empty() ? base_ : frames_.back().look; }
  // An element's tag: a start tag opens the look it gives, an end tag closes it.
  void take(const html::Token& t, PageCharacters& characters);
  void clear() { frames_.clear(); }

 private:
  struct Frame {
    std::string name;  // in lower case
    Look look;
  };
  void closeTo(std::string_view name);
  Look base_;
  const StyleSheet* sheet_;
  std::vector<Frame> frames_;
};

// The text of a piece of markup (a cell's content) with its looks, on top of `base` (the cell's
// own); what is no text (pictures, tables) left out.
std::vector<TextPiece> gatherMarkup(std::string_view markup, const Look& base, PageCharacters& characters,
                                    const StyleSheet* sheet = nullptr);

// Whether some piece looks otherwise than plain text.
bool anyLook(const std::vector<TextPiece>& pieces);

// The size a picture is shown at, from its width and height attributes and its style.
ShownSize shownSize(const html::Token& img, PageCharacters& characters);

// The paragraphs of the body outside its tables, each with its look and pictures, as the tokens
// outside the tables come: a paragraph ends at each block, a list item is one of its own.
class Paragraphs {
 public:
  explicit Paragraphs(const StyleSheet* sheet = nullptr) : looks_({}, sheet) {}
  void take(const html::Token& t, PageCharacters& characters);
  // The paragraphs since the last call: those before a table, or after the last.
  std::vector<Paragraph> finish();

 private:
  void endParagraph();
  OpenLooks looks_;
  WordListMarks marks_;
  Gathered text_;
  Paragraph paragraph_;
  std::vector<Paragraph> done_;
  std::vector<Paragraph::Item> lists_;  // the lists open, innermost last
  bool inHead_ = false, inTitle_ = false;
};

}  // namespace pricelist
