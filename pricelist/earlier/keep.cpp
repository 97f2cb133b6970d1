#include "pricelist/earlier/keep.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "pricelist/earlier/carrying.h"
#include "pricelist/earlier/earlier_page.h"
#include "pricelist/earlier/html.h"
#include "pricelist/earlier/kept_copy.h"
#include "pricelist/earlier/matching.h"
#include "pricelist/earlier/plan.h"
#include "pricelist/earlier/shape.h"
#include "pricelist/earlier/sources.h"
#include "pricelist/earlier/told.h"
#include "pricelist/page.h"
#include "pricelist/picture_size.h"
#include "pricelist/text.h"

namespace pricelist {
namespace {

using enum Field;
using enum Table;

// The characters of the file table's sources, the codec asked once for all of them: a file's
// name holds no line break, and GBK reads each character the same wherever it stands, so the
// sources joined by line breaks decode as each of them does, joined likewise. Sources that
// break a character (the build writes none) are decoded one by one.
std::vector<std::u16string> sourceCharacters(const WorkSheet& sheet, TextCodec& codec) {
  std::size_t files = sheet.rowCount(fileTable);
  std::vector<std::u16string> out;
  out.reserve(files);
  Text all;
  bool joinable = true;
  for (std::size_t r = 0; r < files && joinable; ++r) {
    const Text& cell = sheet.cell(fileTable, r, 1);
    joinable = cell.find('\n') == Text::npos && everyLeadByteHasItsTrail(cell);
    all.append(cell).append("\n");
  }
  if (joinable && files > 0) {
    std::u16string characters = codec.fromGbk(all);
    for (std::size_t start = 0, end; (end = characters.find(u'\n', start)) != std::u16string::npos; start = end + 1)
      out.emplace_back(characters, start, end - start);
    if (out.size() == files) return out;
    out.clear();
  }
  for (std::size_t r = 0; r < files; ++r) out.push_back(codec.fromGbk(sheet.cell(fileTable, r, 1)));
  return out;
}

// The names of pictures that could not be carried, by their place, for a NameIndex of them.
struct UncarriedAt {
  const std::vector<std::u16string>& names;
  std::u16string_view operator()(std::size_t at) const { return names[at]; }
};

// Per row of the new page: whether its picture is one the earlier page shows outside its table.
std::vector<bool> shownOutside(const EarlierRows& e, FolderNames& names, std::size_t count, std::u16string_view folder,
                               TextCodec& codec) {
  std::vector<bool> outside(count);
  for (const std::vector<Paragraph>* side : {&e.paragraphsBefore, &e.paragraphsAfter})
    for (const Paragraph& paragraph : *side)
      for (const std::u16string& source : paragraph.sources) {
        SourceTarget target = sourceTarget(std::u16string(source), folder, codec);
        if (target.kind != SourceTarget::file) continue;
        if (std::size_t k = names.find(target.name); k != FolderNames::none) outside[k] = true;
      }
  return outside;
}

// The rows of the new page as the seller ordered them: the rows kept in the earlier page's
// order; each other row right behind the row of the picture before it in the folder, wherever
// the seller moved that one, or first. A page in the folder's order stays in it.
std::vector<std::size_t> sellersOrder(const Plan& p) {
  std::size_t n = p.names.size();
  constexpr std::size_t none = static_cast<std::size_t>(-1);
  // A list through the rows: first, then next[] from each.
  std::vector<std::size_t> next(n, none);
  std::size_t first = none, last = none;
  std::vector<std::size_t> kept;
  for (std::size_t k = 0; k < n; ++k)
    if (p.carried[k]) kept.push_back(k);
  if (!std::is_sorted(kept.begin(), kept.end(), [&](std::size_t a, std::size_t b) { return p.carried[a]->row < p.carried[b]->row; }))
    std::stable_sort(kept.begin(), kept.end(), [&](std::size_t a, std::size_t b) { return p.carried[a]->row < p.carried[b]->row; });
  for (std::size_t k : kept) {
    (last == none ? first : next[last]) = k;
    last = k;
  }
  for (std::size_t k = 0; k < n; ++k) {
    if (p.carried[k]) continue;
    if (k == 0) {
      next[k] = first;
      first = k;
    } else {
      next[k] = next[k - 1];
      next[k - 1] = k;
    }
  }
  std::vector<std::size_t> order;
  order.reserve(n);
  for (std::size_t k = first; k != none; k = next[k])
    if (!p.outside[k]) order.push_back(k);
  return order;
}

// The width most of the earlier page's pictures are shown at: the page's own.
unsigned pageWidth(const EarlierRows& e) {
  std::vector<std::pair<unsigned, std::size_t>> widths;
  for (const Carried& c : e.pictures) {
    if (!c.matched || !c.size.width) continue;
    auto it = std::find_if(widths.begin(), widths.end(), [&](const auto& w) { return w.first == c.size.width; });
    if (it == widths.end()) widths.emplace_back(c.size.width, 1);
    else ++it->second;
  }
  auto most = std::max_element(widths.begin(), widths.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  return most == widths.end() ? 0 : most->first;
}

// A row whose picture the page shows at another width than its own was resized by the seller,
// and keeps that size; unless it shows the picture at the picture's own size in pixels, which is
// what Writer writes of a picture given no height.
void keepResizedPictures(Plan& p, Platform& platform, const Text& folderField, std::string_view width) {
  unsigned page = pageWidth(p.earlier);
  if (!page) return;
  // Only a width of pixels can be given again; the page's width is then the field's.
  if (width.empty() || width.find_first_not_of("0123456789") != std::string_view::npos) return;
  std::vector<Carried*> resized;
  std::vector<std::u16string> names;
  for (const Carried* c : p.carried)
    if (c && c->size.width && c->size.width != page) {
      resized.push_back(&p.earlier.pictures[c->row]);
      names.push_back(*p.earlier.pictureNames[c->row]);
    }
  if (resized.empty()) return;
  std::vector<std::optional<PictureSize>> own = pictureSizes(platform, folderField, names);
  for (std::size_t i = 0; i < resized.size(); ++i) {
    Carried& c = *resized[i];
    if (own[i] && own[i]->width == c.size.width && (!c.size.height || own[i]->height == c.size.height)) continue;
    unsigned height = c.size.height;
    if (!height && own[i]) height = static_cast<unsigned>(heightAt(c.size.width, *own[i]));
    Text& kept = c.made().keptSize;
    kept = decimal(c.size.width);
    if (height) kept.append(heightAttributeText).append(decimal(height));
  }
}

Plan plan(const Text& earlier, Platform& platform, const WorkSheet& sheet, const Text& folderField) {
  TextCodec& codec = platform;
  Plan p;
  std::string unreadable;
  p.shape = rowShape(sheet);
  std::optional<std::vector<RowPlace>> places = programRows(sheet.read(codeText), sheet);
  std::size_t files = sheet.rowCount(fileTable);
  if (!p.shape || !places || places->size() != files) {
    // A character set the program cannot read is the first thing to say.
    p.whyNot = readEarlierPage(earlier, codec, &unreadable) ? changedTemplates() : unreadableCharset(unreadable);
    return p;
  }
  p.places = std::move(*places);
  p.footerSize = sheet.read(footerTemplate).size();
  p.widthAttributeSize = sheet.read(widthAttributeText).size();
  p.header = headerShape(sheet, *p.shape, codec);
  std::u16string folder = codec.fromGbk(folderField);
  p.folder = folder;
  std::vector<std::u16string> sources = sourceCharacters(sheet, codec);
  p.names.reserve(files);
  for (std::size_t r = 0; r < files; ++r) {
    // The file table holds the name as the page's image source does.
    SourceTarget target = sources[r].find(u'&') == std::u16string::npos
                              ? sourceTarget(std::move(sources[r]), folder, codec)
                              : sourceTarget(html::resolveReferences(toUtf32(sources[r])), folder, codec);
    p.names.push_back(target.kind == SourceTarget::file ? std::optional(std::move(target.name)) : std::nullopt);
  }
  sources = {};
  FolderNames folderNames(p.names);
  std::optional<EarlierRows> rows = readEarlierRows(earlier, *p.shape, p.header, folder, folderNames, codec, files + 1, &unreadable);
  if (!rows) {
    p.whyNot = unreadableCharset(unreadable);
    return p;
  }
  p.earlier = std::move(*rows);
  // The new page is read only when the earlier one holds text it might have put there too.
  if (!p.earlier.plain.empty() || !p.earlier.before.empty() || !p.earlier.after.empty())
    withoutTemplateText(p.earlier, readGbkPage(sheet.read(codeText), codec));
  const EarlierRows& e = p.earlier;
  if (e.pictureRows == 0) {
    p.whyNot = noPictureRows();
    return p;
  }

  std::size_t matched = 0;
  // Most pages hold the pictures in the folder's order: the row after the one matched last is
  // tried before the table of names, whose look-ups each go to memory far apart.
  std::size_t next = 0;
  p.outside = shownOutside(e, folderNames, p.names.size(), folder, codec);
  NameIndex<FoldedName> uncarried;
  if (!e.uncarried.empty()) {
    uncarried.reserve(e.uncarried.size());
    for (std::size_t u = 0; u < e.uncarried.size(); ++u) uncarried.add(e.uncarried[u], u, UncarriedAt{e.uncarried});
  }
  for (std::size_t k = 0; k < p.names.size(); ++k) {
    const std::optional<std::u16string>& name = p.names[k];
    Carried* c = nullptr;
    if (name) {
      if (next < e.pictures.size() && e.pictures[next].matched && *e.pictureNames[next] == *name)
        c = &p.earlier.pictures[next];
      else if (const Carried* byName = p.earlier.find(*name))
        c = &p.earlier.pictures[byName->row];
    }
    if (!c) {
      p.carried.push_back(nullptr);
      if (p.outside[k]) continue;
      ++p.added;
      if (name && uncarried.find(*name, UncarriedAt{e.uncarried}) != uncarried.none) ++p.uncarried;
    } else {
      p.carried.push_back(c);
      // A picture with a row of its own keeps it, shown outside the table as well or not.
      p.outside[k] = false;
      c->inFolder = true;
      ++p.kept;
      p.filled += c->filled();
      ++matched;
      next = c->row + 1;
    }
  }
  p.leftOut = e.matched - matched;
  p.notCarried = e.irregular.rows + e.twoPictures.rows + e.elsewhere + e.repeated;
  if (p.kept == 0) {
    p.whyNot = nothingMatched(e, codec);
    return p;
  }
  p.order = sellersOrder(p);
  p.base = e.looks.base();
  // A face the style sheet gives the text is the page's, whatever the cells say of it.
  if (!e.common.font.empty()) p.base.font = e.common.font;
  keepResizedPictures(p, platform, folderField, sheet.read(imageWidth));
  p.notes = leftBehind(p, codec);
  return p;
}

// `own`: what isOwnPage said of the earlier page, which the page to write is when it said so.
void keepTexts(Replacing& r, const WorkSheet& sheet, const Plan& p, const Text& earlier, Own own, TextCodec& codec) {
  if (own == Own::asItIs)
    r.page = earlier;
  else
    r.page = carriedPage(sheet.read(codeText), p, codec);
  r.report += keptReport(p);
}

// What the build does next.
Replacing then(Replacing::Next next) {
  Replacing r;
  r.next = next;
  return r;
}

// What the build does next, `bytes` of the earlier page kept first: in a copy made now, or the
// newest copy when that holds them already. Leaves the page alone, and says why, when no copy can
// be made.
Replacing afterTheCopy(Platform& platform, const Text& folderField, const EarlierPage& page, const Text& bytes,
                       Replacing::Next next) {
  KeptCopy kept = keepCopy(platform, page.folder, bytes);
  if (!kept.path) {
    platform.message(copyFailure(platform, folderField, page, kept));
    return {};
  }
  Replacing r = then(next);
  r.copy = *kept.path;
  r.copyReport = copyReport(r.copy, kept.already);
  return r;
}

// A page that is empty now held content when the build read it before: another program is saving
// it, truncating it first (editors outside Windows' sharing rules do, and so do network shares).
// What was read is kept, and the page is read again after a pause; still empty, the user decides.
Replacing whileBeingSaved(Platform& platform, const Text& folderField, const EarlierPage& page) {
  using Next = Replacing::Next;
  if (!page.paused) return afterTheCopy(platform, folderField, page, page.lastContent, Next::readAgainLater);
  if (!platform.askOkCancel(emptiedQuestion(page))) return {};
  if (!platform.isAsRead(page.path, page.content)) return then(Next::readAgain);
  return then(Next::replace);
}

}  // namespace

Replacing prepareReplacement(Platform& platform, const WorkSheet& sheet, const Text& folderField, const EarlierPage& page) {
  using Next = Replacing::Next;
  // An empty page holds nothing to lose, unless it held something a moment ago. One that could
  // not be read never comes here: the build refuses to replace what it could not check.
  const FileContent& content = page.content;
  if (content.state == FileContent::State::read && content.bytes.empty() && !page.lastContent.empty())
    return whileBeingSaved(platform, folderField, page);
  if (content.state != FileContent::State::read || content.bytes.empty() || isPristinePage(content.bytes, sheet))
    return then(Next::replace);
  const Text* earlier = &content.bytes;

  Plan p = plan(*earlier, platform, sheet, folderField);
  Own own = isOwnPage(*earlier, p, sheet, platform);
  p.own = own != Own::no;
  bool keep = false;
  Text found = foundPage(page, p);
  if (p.whyNot.empty()) {
    Answer answer = platform.askYesNoCancel(threeWayQuestion(found, p));
    if (answer == Answer::cancel) return {};
    keep = answer == Answer::yes;
  } else if (!platform.askOkCancel(twoWayQuestion(found, p))) {
    return {};
  }

  // The question may have stood open while the page was saved once more: the answer was given
  // about what was read, and that is all that may be copied and replaced.
  if (!platform.isAsRead(page.path, content)) return then(Next::readAgain);
  Replacing r = afterTheCopy(platform, folderField, page, *earlier, Next::replace);
  if (keep && r.next == Next::replace) keepTexts(r, sheet, p, *earlier, own, platform);
  return r;
}

void confirmCopy(Platform& platform, const EarlierPage& page, Replacing& replacing) {
  if (replacing.copy.empty()) return;
  FileContent copy = platform.readFile(replacing.copy);
  if (copy.state == FileContent::State::read && copy.bytes == page.content.bytes) return;
  KeptCopy kept = keepCopy(platform, page.folder, page.content.bytes);
  if (!kept.path) {
    replacing.copyReport = copyGone(replacing.copy);
    replacing.copy.clear();
    return;
  }
  replacing.copy = *kept.path;
  replacing.copyReport = copyReport(replacing.copy, kept.already);
}

Text keepDisplaced(Platform& platform, const WorkSheet& sheet, const EarlierPage& page, const Text& displaced) {
  if (FileContent there = platform.readFile(displaced);
      there.state == FileContent::State::read && !there.bytes.empty() && isPristinePage(there.bytes, sheet)) {
    platform.discardDisplaced(displaced);
    return {};
  }
  return displacedReport(page.content.bytes.empty(), keepAsCopy(platform, page.folder, displaced), displaced);
}

}  // namespace pricelist
