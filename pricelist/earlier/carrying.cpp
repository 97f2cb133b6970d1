#include "pricelist/earlier/carrying.h"

#include <algorithm>
#include <vector>

#include "pricelist/earlier/sources.h"
#include "pricelist/names.h"
#include "pricelist/page.h"

namespace pricelist {
namespace {

using enum Field;

// A text as the new page writes it: in the page's form as it was read, what the seller typed
// going in as it was and nothing of it made again; or, where it has a look of its own, its
// pieces in the clean markup, without the size and face that are the page's own.
std::vector<TextPiece> withoutBase(std::vector<TextPiece> pieces, const Plan& p) {
  for (TextPiece& piece : pieces) {
    if (piece.look.size == p.base.size) piece.look.size.clear();
    if (piece.look.font == p.base.font) piece.look.font.clear();
  }
  return pieces;
}

void appendLooked(Text& out, std::string_view text, const std::vector<TextPiece>* pieces, const Plan& p, TextCodec& codec) {
  if (!pieces) {
    out += text;
    return;
  }
  std::vector<TextPiece> shown = withoutBase(*pieces, p);
  if (!anyLook(shown)) {
    out += text;
    return;
  }
  appendPieces(out, shown, codec);
}

void appendLooked(Text& out, const LookedText& t, const Plan& p, TextCodec& codec) {
  appendLooked(out, t.text, t.pieces.empty() ? nullptr : &t.pieces, p, codec);
}

// A cell of the text, onto `out`.
void appendCellOf(Text& out, std::string_view text, const std::vector<TextPiece>* pieces, const Plan& p, TextCodec& codec,
                  std::string_view attributes = {}) {
  out.append("<td").append(attributes).append(">");
  std::size_t content = out.size();
  appendLooked(out, text, pieces, p, codec);
  if (out.size() == content) out += "&nbsp;";
  out += "</td>";
}

Text cellOf(const LookedText& t, const Plan& p, TextCodec& codec, std::string_view attributes = {}) {
  Text out;
  appendCellOf(out, t.text, t.pieces.empty() ? nullptr : &t.pieces, p, codec, attributes);
  return out;
}

// Changes to a piece of markup, each [begin, end) giving way to its text. The texts keep their
// room from one piece to the next: the rows of a page are edited one after the other.
class Edits {
 public:
  Text& add(std::size_t begin, std::size_t end) {
    if (count_ == list_.size()) list_.emplace_back();
    Edit& e = list_[count_++];
    e.begin = begin;
    e.end = end;
    e.text.clear();
    e.view = {};
    e.viewed = false;
    return e.text;
  }
  // The same, with a text that stays in place until the changes are made.
  void add(std::size_t begin, std::size_t end, std::string_view text) {
    add(begin, end);
    list_[count_ - 1].view = text;
    list_[count_ - 1].viewed = true;
  }
  void dropLast() { --count_; }
  void clear() { count_ = 0; }
  // The piece with the changes made, onto `out`: by their places, those at one place in the order
  // they were added; a change that begins inside the one before it is left out.
  template <class Out>
  void applyTo(Out& out, std::string_view piece) {
    if (count_ == 1 && list_[0].end <= piece.size()) {
      const Edit& e = list_[0];
      out += piece.substr(0, e.begin);
      out += e.viewed ? e.view : std::string_view(e.text);
      out += piece.substr(e.end);
      clear();
      return;
    }
    order_.clear();
    for (std::size_t i = 0; i < count_; ++i) {
      std::size_t k = order_.size();
      order_.push_back(i);
      for (; k > 0 && list_[order_[k - 1]].begin > list_[i].begin; --k) order_[k] = order_[k - 1];
      order_[k] = i;
    }
    std::size_t at = 0;
    for (std::size_t i : order_) {
      const Edit& e = list_[i];
      if (e.begin < at) continue;
      out += piece.substr(at, e.begin - at);
      out += e.viewed ? e.view : std::string_view(e.text);
      at = e.end;
    }
    out += piece.substr(at);
    clear();
  }

 private:
  struct Edit {
    std::size_t begin, end;
    Text text;
    std::string_view view;
    bool viewed = false;
  };
  std::vector<Edit> list_;
  std::size_t count_ = 0;
  std::vector<std::size_t> order_;
};

// Where added column a goes in the row's templates.
TemplatePlace addedPlace(const RowShape& shape, const AddedColumn& a) {
  return a.behind ? shape.after[*a.behind] : shape.first;
}

// The changes to one of the row's two templates: the carried texts in its cells, the text beside
// the picture, the added columns' cells.
void rowEdits(Edits& edits, const Plan& p, const Carried* c, bool head, TextCodec& codec) {
  const RowShape& shape = *p.shape;
  const EarlierRows& e = p.earlier;
  if (c) {
    for (std::size_t i = 0; i < shape.texts.size() && 1 + i < c->texts.size(); ++i) {
      const TextCellPlace& place = shape.texts[i];
      if (place.inHead != head) continue;
      // A cell left empty keeps what the template puts there.
      if (c->text(i).empty()) continue;
      if (const std::vector<TextPiece>* pieces = c->looksOf(1 + i))
        appendLooked(edits.add(place.begin, place.end), c->text(i), pieces, p, codec);
      else
        edits.add(place.begin, place.end, c->text(i));
    }
    if (!head && c->texts.size() > 0 && !c->beside().empty()) {
      Text& beside = edits.add(shape.pictureEnd, shape.pictureEnd).append(lineBreak);
      appendLooked(beside, c->beside(), c->looksOf(0), p, codec);
    }
  }
  if (e.addedCarried)
    for (std::size_t a = 0; a < e.added.size(); ++a) {
      TemplatePlace place = addedPlace(shape, e.added[a]);
      if (place.inHead != head) continue;
      Text& cell = edits.add(place.at, place.at);
      cell += "\r\n    ";
      std::size_t i = 1 + shape.texts.size() + a;
      appendCellOf(cell, c ? c->texts[i] : std::string_view(), c ? c->looksOf(i) : nullptr, p, codec);
    }
}

// A row of the earlier page without a picture, as a row of the new page.
Text plainRow(const PlainRow& row, const Plan& p, TextCodec& codec) {
  const RowShape& shape = *p.shape;
  const EarlierRows& e = p.earlier;
  std::size_t columns = shape.cells + (e.addedCarried ? e.added.size() : 0);
  Text out = "  <tr>\r\n";
  if (row.lined && (e.added.empty() || e.addedCarried)) {
    auto addedBehind = [&](std::optional<std::size_t> column) {
      for (std::size_t a = 0; a < e.added.size(); ++a)
        if (e.added[a].behind == column) out += "    " + cellOf(row.cells[shape.cells + a], p, codec) + "\r\n";
    };
    addedBehind(std::nullopt);
    for (std::size_t i = 0; i < shape.cells; ++i) {
      out += "    " + cellOf(row.cells[i], p, codec) + "\r\n";
      addedBehind(i);
    }
  } else {
    out += "    " + cellOf(row.whole, p, codec, " colspan=\"" + decimal(columns) + "\"") + "\r\n";
  }
  return out + "  </tr>";
}

// A picture of a paragraph, where the seller placed it: a file of the folder by its name as the
// page writes names, any other source as the page gave it; the size it was shown at.
void appendPicture(Text& out, const std::u16string& source, ShownSize size, const Plan& p, TextCodec& codec) {
  SourceTarget target = sourceTarget(std::u16string(source), p.folder, codec);
  out += "<img src=\"";
  if (target.kind == SourceTarget::file)
    out += sourceForm(target.name, codec);
  else
    out += textForm(source, codec);
  out += "\"";
  if (size.width) out.append(" width=\"").append(decimal(size.width)).append("\"");
  if (size.height) out.append(" height=\"").append(decimal(size.height)).append("\"");
  out += " />";
}

// Whether the text above or below the table, or its paragraphs, show anything: text, or a
// picture alone (a shop's QR code).
bool shows(const Text& text, const std::vector<Paragraph>& all) {
  return !text.empty() || std::any_of(all.begin(), all.end(), [](const Paragraph& p) { return !p.sources.empty(); });
}

// The paragraphs above or below the table, a list's items in one list.
Text paragraphs(const std::vector<Paragraph>& all, const Plan& p, TextCodec& codec) {
  Text out;
  Paragraph::Item list = Paragraph::Item::none;
  auto closeList = [&] {
    if (list != Paragraph::Item::none) out += list == Paragraph::Item::bullet ? "</ul>\r\n" : "</ol>\r\n";
    list = Paragraph::Item::none;
  };
  for (const Paragraph& paragraph : all) {
    if (paragraph.item != list) {
      closeList();
      list = paragraph.item;
      if (list != Paragraph::Item::none) out += list == Paragraph::Item::bullet ? "<ul>\r\n" : "<ol>\r\n";
    }
    out += list == Paragraph::Item::none ? "<p>" : "<li>";
    appendPieces(out, withoutBase(paragraph.pieces, p), codec);
    for (std::size_t i = 0; i < paragraph.sources.size(); ++i)
      appendPicture(out, paragraph.sources[i], i < paragraph.sizes.size() ? paragraph.sizes[i] : ShownSize{}, p, codec);
    out += list == Paragraph::Item::none ? "</p>\r\n" : "</li>\r\n";
  }
  closeList();
  return out;
}

// The new page being written, or only compared with a page it might equal: then nothing is
// kept of it, and the comparison ends at the first difference.
class PageOut {
 public:
  PageOut() = default;
  explicit PageOut(std::string_view against) : against_(against), comparing_(true) {}
  PageOut& operator+=(std::string_view piece) {
    if (!comparing_) {
      text_ += piece;
    } else if (same_) {
      same_ = against_.substr(std::min(at_, against_.size()), piece.size()) == piece;
      at_ += piece.size();
    }
    return *this;
  }
  // A picture's height where a row gives one. Compared, the page may give any height there, or
  // none: the program wrote none before it knew the pictures' sizes, and a picture may have been
  // changed or removed since. Only a page that gives the same ones is the same page.
  void height(std::string_view piece) {
    if (!comparing_) {
      text_ += piece;
      return;
    }
    if (!same_) return;
    std::string_view rest = against_.substr(std::min(at_, against_.size()));
    std::size_t given = 0;
    if (rest.starts_with(heightAttributeText)) {
      std::size_t digits = heightAttributeText.size();
      while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
      if (digits > heightAttributeText.size()) given = digits;
    }
    heightsSame_ = heightsSame_ && rest.substr(0, given) == piece;
    at_ += given;
  }
  void reserve(std::size_t size) {
    if (!comparing_) text_.reserve(size);
  }
  bool differs() const { return !same_; }
  // Compared: whether the whole page was written, no more and no less; with the same heights.
  bool same() const { return same_ && at_ == against_.size(); }
  bool heightsSame() const { return heightsSame_; }
  Text take() { return std::move(text_); }

 private:
  Text text_;
  std::string_view against_;
  std::size_t at_ = 0;
  bool comparing_ = false, same_ = true, heightsSame_ = true;
};

// Writes the code text `page`, whose rows stand at `places` and show the files `names`, with the
// texts `carried` brought into them, the rows in the order `order` gives (all of them in their
// own when it is null). Compared, it tells whether all before the footer was the same.
bool carryInto(PageOut& out, std::string_view page, const Plan& p, const std::vector<std::optional<std::u16string>>& names,
               const std::vector<const Carried*>& carried, const std::vector<RowPlace>& places,
               const std::vector<std::size_t>* order, TextCodec& codec) {
  const EarlierRows& e = p.earlier;
  const HeaderShape& h = p.header;

  // Each row without a picture (a heading) goes before the picture row it stood before, or the
  // nearest one after that which the new page still has; else below the last.
  NameIndex<ExactName> rowOf;
  NamesAt nameAt{names};
  if (!e.plain.empty()) {
    rowOf.reserve(names.size());
    for (std::size_t k = 0; k < names.size(); ++k)
      if (names[k]) rowOf.add(*names[k], k, nameAt);
  }
  std::vector<Text> beforeRow(places.size());
  Text aboveHeader, last;
  for (const PlainRow& row : e.plain) {
    Text markup = plainRow(row, p, codec);
    if (row.aboveHeader && h.found) {
      aboveHeader += markup;
      continue;
    }
    std::optional<std::size_t> anchor;
    for (std::size_t q = row.after; q < e.pictureNames.size() && !anchor; ++q)
      if (e.pictureNames[q])
        if (std::size_t k = rowOf.find(*e.pictureNames[q], nameAt); k != rowOf.none && (!order || !p.outside[k])) anchor = k;
    (anchor ? beforeRow[*anchor] : last) += markup;
  }

  std::size_t headerEnd = places.empty() ? page.size() - p.footerSize : places[0].begin;
  Edits edits;
  if (h.found) {
    if (shows(e.before, e.paragraphsBefore)) edits.add(h.tableBegin, h.tableBegin) = paragraphs(e.paragraphsBefore, p, codec);
    if (!aboveHeader.empty()) edits.add(h.rowBegin, h.rowBegin) = aboveHeader;
    // The seller's own names for the template's columns.
    for (std::size_t i = 0; i < e.renamed.size() && i < h.contents.size(); ++i)
      if (!e.renamed[i].text.empty()) appendLooked(edits.add(h.contents[i].first, h.contents[i].second), e.renamed[i], p, codec);
    if (e.addedCarried)
      for (const AddedColumn& a : e.added) {
        std::size_t at = a.behind ? h.after[*a.behind] : h.first;
        Text& cell = edits.add(at, at);
        cell += "\r\n    ";
        appendCellOf(cell, a.name, nullptr, p, codec);
      }
  }
  out.reserve(page.size() + page.size() / 4);
  edits.applyTo(out, page.substr(0, headerEnd));
  std::size_t widthAttribute = p.widthAttributeSize;
  std::size_t rows = order ? order->size() : places.size();
  for (std::size_t n = 0; n < rows && !out.differs(); ++n) {
    std::size_t k = order ? (*order)[n] : n;
    const RowPlace& row = places[k];
    out += beforeRow[k];
    rowEdits(edits, p, carried[k], true, codec);
    edits.applyTo(out, page.substr(row.begin, row.name - row.begin));
    if (carried[k] && !carried[k]->keptSize().empty()) {
      // The size the seller gave the picture, in place of the width and height of the page's.
      out += page.substr(row.name, row.nameEnd + widthAttribute - row.name);
      out += carried[k]->keptSize();
    } else {
      out += page.substr(row.name, row.height - row.name);
      out.height(page.substr(row.height, row.tail - row.height));
    }
    rowEdits(edits, p, carried[k], false, codec);
    edits.applyTo(out, page.substr(row.tail, row.end - row.tail));
  }
  if (out.differs()) return false;
  out += last;
  std::size_t at = places.empty() ? headerEnd : places.back().end;
  if (h.footerTableEnd && shows(e.after, e.paragraphsAfter))
    edits.add(*h.footerTableEnd, *h.footerTableEnd) = "\r\n" + paragraphs(e.paragraphsAfter, p, codec);
  edits.applyTo(out, page.substr(at));
  return true;
}

}  // namespace

Text carriedPage(std::string_view page, const Plan& p, TextCodec& codec) {
  PageOut out;
  carryInto(out, page, p, p.names, p.carried, p.places, &p.order, codec);
  return out.take();
}

Own isOwnPage(const Text& earlier, const Plan& p, const WorkSheet& sheet, TextCodec& codec) {
  const EarlierRows& e = p.earlier;
  if (!p.shape || e.pictureRows == 0) return Own::no;
  // Every picture row needs its entry: a row without one is none the program wrote.
  if (e.matched != e.pictures.size()) return Own::no;
  std::vector<const Carried*> carried;
  carried.reserve(e.pictures.size());
  for (const Carried& c : e.pictures) carried.push_back(&c);
  // A new page of the earlier page's pictures in its order (none added, taken away or moved) is
  // that page: the code text and its rows serve as they are, without making it once more, and
  // the comparison ends at the first row that differs.
  if (p.names == e.pictureNames) {
    PageOut compared(earlier);
    carryInto(compared, sheet.read(codeText), p, p.names, carried, p.places, nullptr, codec);
    // Its own page with heights of pictures since changed, or without them, is written anew.
    if (!compared.same()) return Own::no;
    return compared.heightsSame() ? Own::asItIs : Own::yes;
  }
  const std::string_view rowHead = rowHeadBeforeName(sheet), widthText = sheet.read(widthAttributeText),
                         width = sheet.read(imageWidth), rowTail = sheet.read(rowTailTemplate);
  auto codeOf = [&](std::size_t rows) {
    Text code = sheet.read(headerTemplate);
    for (std::size_t q = 0; q < rows; ++q)
      code.append(rowHead).append(sourceForm(*e.pictureNames[q], codec)).append(widthText).append(width).append(rowTail);
    return code += sheet.read(footerTemplate);
  };
  // A changed page mostly differs in its first row already: that row is compared alone before
  // the whole page is made. Without rows of no picture nothing else stands before it, and the
  // program's rows are found one after the other, each by its own bytes, so the first row is
  // written alone as it is written in the whole page.
  if (e.plain.empty() && e.pictureNames.size() > 1) {
    Text code = codeOf(1);
    std::optional<std::vector<RowPlace>> places = programRows(code, sheet);
    PageOut compared(earlier);
    if (places && places->size() == 1 &&
        !carryInto(compared, code, p, {e.pictureNames[0]}, {carried[0]}, *places, nullptr, codec))
      return Own::no;
  }
  Text code = codeOf(e.pictureNames.size());
  std::optional<std::vector<RowPlace>> places = programRows(code, sheet);
  if (!places || places->size() != e.pictureNames.size()) return Own::no;
  PageOut compared(earlier);
  carryInto(compared, code, p, e.pictureNames, carried, *places, nullptr, codec);
  return compared.same() ? Own::yes : Own::no;
}

}  // namespace pricelist
