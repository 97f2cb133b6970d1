#include "pricelist/earlier/keep.h"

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

Plan plan(const Text& earlier, TextCodec& codec, const WorkSheet& sheet, const Text& folderField) {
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
  p.header = headerShape(sheet, *p.shape, codec);
  std::u16string folder = codec.fromGbk(folderField);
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
  for (const std::optional<std::u16string>& name : p.names) {
    Carried* c = nullptr;
    if (name) {
      if (next < e.pictures.size() && e.pictures[next].matched && *e.pictureNames[next] == *name)
        c = &p.earlier.pictures[next];
      else if (const Carried* byName = p.earlier.find(*name))
        c = &p.earlier.pictures[byName->row];
    }
    if (!c) {
      p.carried.push_back(nullptr);
      ++p.added;
    } else {
      p.carried.push_back(c);
      c->inFolder = true;
      ++p.kept;
      p.filled += c->filled();
      ++matched;
      next = c->row + 1;
    }
  }
  p.leftOut = e.matched - matched;
  p.notCarried = e.irregular + e.elsewhere + e.repeated;
  if (p.kept == 0) {
    p.whyNot = nothingMatched(e, codec);
    return p;
  }
  p.notes = leftBehind(p, codec);
  return p;
}

// `own`: what isOwnPage said of the earlier page, which the page to write is when it said so.
void keepTexts(Replacing& r, const WorkSheet& sheet, const Plan& p, const Text& earlier, Own own) {
  if (own == Own::asItIs)
    r.page = earlier;
  else
    r.page = carriedPage(sheet.read(codeText), p);
  r.report += keptReport(p);
}

// What the build does next, with what it says afterwards.
Replacing then(Replacing::Next next, Text report = {}) {
  Replacing r;
  r.next = next;
  r.report = std::move(report);
  return r;
}

}  // namespace

Replacing prepareReplacement(Platform& platform, const WorkSheet& sheet, const Text& folderField, const EarlierPage& page) {
  using Next = Replacing::Next;
  // An empty page holds nothing to lose. One that could not be read never comes here: the build
  // refuses to replace what it could not check.
  const FileContent& content = page.content;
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
  KeptCopy kept = keepCopy(platform, page.folder, *earlier);
  if (!kept.path) {
    platform.message(copyFailure(platform, folderField, page, kept));
    return {};
  }
  Replacing r = then(Next::replace, copyReport(*kept.path, kept.already));
  if (!kept.already) {
    r.copy = *kept.path;
    r.madeFolder = kept.folder == FolderMade::made;
  }
  if (keep) keepTexts(r, sheet, p, *earlier, own);
  return r;
}

}  // namespace pricelist
