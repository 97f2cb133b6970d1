// Matching the earlier page's rows to the pictures of the folder: which picture each row shows,
// what it holds, and what of the page has no row of the new page to go into.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pricelist/codec.h"
#include "pricelist/earlier/earlier_page.h"
#include "pricelist/earlier/shape.h"
#include "pricelist/names.h"
#include "pricelist/text.h"

namespace pricelist {

// A column the seller added to the earlier page.
struct AddedColumn {
  std::size_t earlier;             // its cell in an earlier row
  Text name;                       // its header
  std::optional<std::size_t> behind;  // the column of the new page it follows, else it goes first
};

// A text of a cell with its look, where it has one: what carrying writes.
struct LookedText {
  Text text;                      // in the new page's form
  std::vector<TextPiece> pieces;  // empty where it looks as plain text does
  bool faced = false;             // its markup named a face: its plain text's is not known
  bool operator==(const LookedText&) const = default;
};

// A row of the earlier page without a picture (a heading), with the picture row it stood before.
struct PlainRow {
  std::vector<LookedText> cells;  // by the new page's columns, added ones after them; or
  LookedText whole;               // when its cells do not line up: all of its text
  bool lined = false;
  std::size_t after = 0;              // picture rows before it: it stands before the next one
  bool aboveHeader = false;
};

// How often each size and face stands in the page's texts: the one most of its characters have is
// the page's own, which says nothing of the seller's.
struct LookCounts {
  std::vector<std::pair<Text, std::size_t>> sizes;
  std::vector<std::pair<std::u16string, std::size_t>> faces;
  // Plain text has no size of its own: it counts by its bytes, near enough its characters. A
  // face says nothing to make a text formatted (Word, WPS and Writer name one in nearly every
  // cell): plain text in markup that names one has a face not known, and does not count for one.
  std::size_t plain = 0, plainWithoutFace = 0;
  void add(const LookedText& t) { add(t.text, t.pieces, t.faced); }
  void add(std::string_view text, const std::vector<TextPiece>& pieces, bool faced) {
    if (!pieces.empty()) return add(pieces);
    plain += text.size();
    if (!faced) plainWithoutFace += text.size();
  }
  void add(const std::vector<TextPiece>& pieces);
  // The size and face most characters have; empty where most have none.
  Look base() const;
};

// Positions of names held elsewhere, found by name: open addressing in a table of at least twice
// their number, with no string and no node of its own for each name. `Same` hashes and compares.
template <class Same>
class NameIndex {
 public:
  static constexpr std::size_t none = static_cast<std::size_t>(-1);
  void reserve(std::size_t count) {
    std::size_t size = 16;
    while (size < 2 * count) size *= 2;
    slots_.assign(size, none);
    count_ = 0;
  }
  // The position of the name added that is the same as `name`, or none; nameAt(position) gives
  // the names added.
  template <class NameAt>
  std::size_t find(std::u16string_view name, const NameAt& nameAt) const {
    if (slots_.empty()) return none;
    for (std::size_t i = Same{}(name) & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1))
      if (slots_[i] == none || Same{}(nameAt(slots_[i]), name)) return slots_[i];
  }
  // Adds position `at`, whose name is `name`, unless the same name is there: then its position.
  template <class NameAt>
  std::size_t add(std::u16string_view name, std::size_t at, const NameAt& nameAt) {
    if (2 * (count_ + 1) > slots_.size()) {
      std::vector<std::size_t> old = std::move(slots_);
      reserve(std::max<std::size_t>(count_ + 1, old.size()));
      for (std::size_t kept : old)
        if (kept != none) place(Same{}(nameAt(kept)), kept);
    }
    std::size_t i = Same{}(name) & (slots_.size() - 1);
    for (; slots_[i] != none; i = (i + 1) & (slots_.size() - 1))
      if (Same{}(nameAt(slots_[i]), name)) return slots_[i];
    slots_[i] = at;
    ++count_;
    return at;
  }

 private:
  void place(std::size_t hash, std::size_t at) {
    std::size_t i = hash & (slots_.size() - 1);
    while (slots_[i] != none) i = (i + 1) & (slots_.size() - 1);
    slots_[i] = at;
    ++count_;
  }
  std::vector<std::size_t> slots_;
  std::size_t count_ = 0;
};

// The names of a list in which some places have none, by place: what a NameIndex of those
// places reads its names from.
struct NamesAt {
  const std::vector<std::optional<std::u16string>>& names;
  std::u16string_view operator()(std::size_t at) const { return *names[at]; }
};

// Names the same code unit for code unit.
struct ExactName {
  std::size_t operator()(std::u16string_view name) const { return std::hash<std::u16string_view>{}(name); }
  bool operator()(std::u16string_view a, std::u16string_view b) const { return a == b; }
};
// Names of one file, as Windows compares them.
struct FoldedName {
  std::size_t operator()(std::u16string_view name) const { return fileNameHash(name); }
  bool operator()(std::u16string_view a, std::u16string_view b) const { return sameFileName(a, b); }
};

// The texts of a row, one after the other in one string: a cell's text holds no control
// character, so one between two texts tells where the first ends.
class RowTexts {
 public:
  void reserve(std::size_t bytes) { joined_.reserve(bytes); }
  void add(std::string_view text) {
    if (count_++ > 0) joined_ += between;
    joined_ += text;
  }
  std::size_t size() const { return count_; }
  std::string_view operator[](std::size_t i) const {
    std::size_t begin = 0;
    for (; i > 0; --i) begin = joined_.find(between, begin) + 1;
    return std::string_view(joined_).substr(begin, joined_.find(between, begin) - begin);
  }
  // Whether any of them holds text.
  bool any() const { return joined_.size() > count_ - (count_ > 0); }
  void erase(std::size_t i) {
    std::string_view text = (*this)[i];
    std::size_t begin = static_cast<std::size_t>(text.data() - joined_.data());
    // The text with the mark before it; the first text with the mark after it.
    if (i > 0)
      joined_.erase(begin - 1, text.size() + 1);
    else
      joined_.erase(0, std::min(text.size() + 1, joined_.size()));
    --count_;
  }

 private:
  static constexpr char between = 1;
  Text joined_;
  std::size_t count_ = 0;
};

// What one picture row of the earlier page holds.
// What few rows carry: looks of their own, a size the seller gave the picture.
struct CarriedAsMade {
  // The looks of those of the row's texts that look otherwise than plain text: by their place
  // among them.
  std::vector<std::pair<std::size_t, std::vector<TextPiece>>> looks;
  // The width, and the height attribute and height, its row keeps in the new page where the
  // seller resized the picture; empty: the page's width.
  Text keptSize;
};

struct Carried {
  // The text written beside the picture in its cell, then one per text cell of the new page,
  // then one per added column.
  RowTexts texts;
  std::unique_ptr<CarriedAsMade> asMade;  // null for a row with neither
  ShownSize size;            // the size the page shows its picture at
  std::uint32_t row = 0;     // which of the picture rows it is, from 0
  bool inFolder = false;     // its picture is one of the new page's
  bool matched = false;      // matched by its file: known, and shown by no other row
  std::string_view beside() const { return texts[0]; }
  std::string_view text(std::size_t cell) const { return texts[1 + cell]; }
  CarriedAsMade& made() {
    if (!asMade) asMade = std::make_unique<CarriedAsMade>();
    return *asMade;
  }
  // The pieces of texts[i] where it has a look of its own, else null.
  const std::vector<TextPiece>* looksOf(std::size_t i) const {
    if (asMade)
      for (const auto& [at, pieces] : asMade->looks)
        if (at == i) return &pieces;
    return nullptr;
  }
  std::string_view keptSize() const { return asMade ? std::string_view(asMade->keptSize) : std::string_view(); }
  bool filled() const { return texts.any(); }
};

// Rows left out for one reason, and the picture of the first of them, which the seller is told.
struct LeftOut {
  std::size_t rows = 0;
  std::u16string example;
  void add(std::u16string_view picture) {
    if (rows++ == 0) example = picture;
  }
};

// The picture rows of the earlier page.
struct EarlierRows {
  std::vector<std::optional<std::u16string>> pictureNames;  // every picture row's file, in order
  std::vector<Carried> pictures;  // what each picture row holds; only those matched by name count
  // The first picture row of each name; an example among the rows is chosen as the first name
  // in code-unit order. Made once it is needed: rows that show the folder's pictures in the
  // folder's order repeat none, the folder holding each name once.
  NameIndex<ExactName> byName;
  bool indexed = false;
  std::size_t matched = 0;  // picture rows matched by name
  // The row matched by the name, or null.
  const Carried* find(std::u16string_view name) {
    index();
    std::size_t q = byName.find(name, NamesAt{pictureNames});
    return q != byName.none && pictures[q].matched ? &pictures[q] : nullptr;
  }
  // The table of the names of the rows so far, which repeat none.
  void index() {
    if (indexed) return;
    indexed = true;
    byName.reserve(pictureNames.capacity());  // room for the rows the page is expected to hold
    for (std::size_t q = 0; q < pictureNames.size(); ++q)
      if (pictureNames[q]) byName.add(*pictureNames[q], q, NamesAt{pictureNames});
  }
  std::vector<PlainRow> plain;
  std::vector<AddedColumn> added;
  bool addedCarried = false;
  // Per column of the new page: the text the seller's header row gives it in place of the
  // template's (a header renamed), else empty.
  std::vector<LookedText> renamed;
  std::size_t pictureRows = 0;
  LeftOut irregular;     // cells that do not line up with the header's columns
  LeftOut merged;        // a cell of the row above reaches into the row: its text went with that row
  LeftOut twoPictures;   // rows showing more than one picture
  LeftOut unshown;       // rows carried with text struck through, raised or lowered, which is carried plain
  std::size_t elsewhere = 0;  // the picture is not one of the folder, or lies in another folder
  std::size_t repeated = 0;   // rows showing the same picture as another row
  std::u16string repeatedExample;
  std::size_t otherTables = 0;  // rows with text in other tables, or in tables inside a cell
  std::u16string elsewhereExample;
  Text otherExample;
  Text before, after;  // the text above and below the table
  std::vector<Paragraph> paragraphsBefore, paragraphsAfter;  // the same, with their looks and pictures
  Text outsideLeft;    // text between further tables, which has no place
  LookCounts looks;    // of the texts carried
  Look common;         // the size and face the page's style sheet gives most of its text
  // The pictures of rows that could not be carried, as the files they show: they get blank rows
  // in the new page, which are no new pictures'.
  std::vector<std::u16string> uncarried;
};

// Folder names as Windows finds them: the name itself first, else the one name that differs
// only in case. The names stay where they are, in `names`.
class FolderNames {
 public:
  static constexpr std::size_t none = NameIndex<FoldedName>::none;
  explicit FolderNames(const std::vector<std::optional<std::u16string>>& names) : names_(names) {}
  // The place of the name among the folder's, or none.
  std::size_t find(std::u16string_view name) {
    // Most pages hold the pictures in the folder's order: the name after the one found last is
    // tried first, as it is, and the names are looked up by case only once one is not found so.
    if (next_ < names_.size() && names_[next_] && *names_[next_] == name) return next_++;
    if (sameFolded_.size() != names_.size()) index();
    std::size_t first = byFolded_.find(name, NamesAt{names_});
    if (first == none) return none;
    for (std::size_t k = first; k != none; k = sameFolded_[k])
      if (sameFolded_[first] == none || *names_[k] == name) {
        next_ = k + 1;
        return k;
      }
    return none;
  }
  const std::u16string& operator[](std::size_t k) const { return *names_[k]; }

 private:
  void index() {
    sameFolded_.assign(names_.size(), none);
    byFolded_.reserve(names_.size());
    for (std::size_t k = 0; k < names_.size(); ++k) {
      if (!names_[k]) continue;
      std::size_t first = byFolded_.add(*names_[k], k, NamesAt{names_});
      if (first == k) continue;
      // Behind the first of its names and those after it.
      std::size_t last = first;
      while (sameFolded_[last] != none) last = sameFolded_[last];
      sameFolded_[last] = k;
    }
  }
  const std::vector<std::optional<std::u16string>>& names_;
  std::size_t next_ = 0;                 // the name after the one found last
  NameIndex<FoldedName> byFolded_;       // the first name of each file
  std::vector<std::size_t> sameFolded_;  // per name: the next that differs from it only in case
};

// The texts, empty ones left out, with `between` between them.
Text joined(const std::vector<Text>& parts, std::string_view between);

// The picture rows of the earlier page matched with the folder's names, read from its bytes as
// they come: nothing when it declares a character set this program cannot read, whose name then
// goes to `unreadable`. `rows`: about how many rows the page has.
std::optional<EarlierRows> readEarlierRows(std::string_view earlier, const RowShape& shape, const HeaderShape& header,
                                           std::u16string_view folder, FolderNames& files, TextCodec& codec,
                                           std::size_t rows, std::string* unreadable);

// What the templates put in the new page anyway is no text of the seller's to carry: `own` is
// the new page, read.
void withoutTemplateText(EarlierRows& e, const PageText& own);

}  // namespace pricelist
