#include "pricelist/keep.h"

#include <cstdio>
#include <map>
#include <optional>
#include <vector>

#include "pricelist/earlier_page.h"
#include "pricelist/html.h"
#include "pricelist/names.h"
#include "pricelist/page.h"
#include "pricelist/text.h"

namespace pricelist {
namespace {

using namespace role;
using html::Token;

// Where a text cell of a generated row stands in one of the row's two templates.
struct TextCellPlace {
  bool inHead;             // the row head template, else the row tail template
  std::size_t begin, end;  // the cell's content, in bytes of that template
};

// What a row of the page looks like, as the templates make it.
struct RowShape {
  std::size_t cells = 0;
  std::size_t picture = 0;            // the cell that shows the picture
  std::vector<TextCellPlace> texts;  // the other cells, in order
};

// The markup is ASCII in GBK too, and no GBK byte is one of its characters: byte by byte, the
// tokenizer finds the same tags at the same offsets.
std::u32string bytesAsCharacters(std::string_view bytes) {
  std::u32string out(bytes.size(), 0);
  for (std::size_t i = 0; i < bytes.size(); ++i) out[i] = static_cast<unsigned char>(bytes[i]);
  return out;
}

// The cells of a row made from the templates: nothing when they do not make one row with one
// picture whose source is the name, and text cells that lie wholly in one template.
std::optional<RowShape> rowShape(const WorkSheet& sheet) {
  std::string_view head = rowHeadBeforeName(sheet);
  Text sample = Text(head) + "x" + sheet.read(widthAttributeText) + "1";
  std::size_t tailAt = sample.size();
  sample += sheet.read(rowTailTemplate);

  std::vector<std::pair<std::size_t, std::size_t>> cells;
  std::optional<std::size_t> open;
  auto close = [&](std::size_t at) {
    if (open) cells.emplace_back(*open, at);
    open.reset();
  };
  RowShape shape;
  std::size_t pictures = 0;
  for (const Token& t : html::tokenize(bytesAsCharacters(sample))) {
    bool tag = t.kind == Token::startTag || t.kind == Token::endTag;
    if (tag && (t.name == U"td" || t.name == U"th")) {
      close(t.begin);
      if (t.kind == Token::startTag) open = t.end;
    } else if (tag && (t.name == U"tr" || t.name == U"table")) {
      close(t.begin);
    } else if (t.kind == Token::startTag && t.name == U"img") {
      const std::u32string* src = t.attribute(U"src");
      if (++pictures > 1 || !open || !src || *src != U"x") return std::nullopt;
      shape.picture = cells.size();
    }
  }
  close(sample.size());
  if (pictures != 1) return std::nullopt;
  shape.cells = cells.size();
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i == shape.picture) continue;
    auto [begin, end] = cells[i];
    if (end <= head.size())
      shape.texts.push_back({true, begin, end});
    else if (begin >= tailAt)
      shape.texts.push_back({false, begin - tailAt, end - tailAt});
    else
      return std::nullopt;
  }
  return shape;
}

// The picture rows of the earlier page.
struct EarlierRows {
  std::map<std::u16string, std::vector<std::u32string>> byName;  // rows whose file is known
  std::size_t pictureRows = 0;
  std::size_t irregular = 0;  // cells merged, split, added or removed
  std::size_t elsewhere = 0;  // the picture is not one of the folder, or lies in another folder
  std::size_t repeated = 0;   // rows showing the same picture as another row
  std::u16string elsewhereExample;
};

EarlierRows earlierRows(const std::vector<TableRow>& rows, const RowShape& shape, std::u16string_view folder,
                        Platform& platform) {
  EarlierRows found;
  std::map<std::u16string, std::size_t> seen;
  for (const TableRow& row : rows) {
    std::size_t pictures = 0;
    bool irregular = row.covered || row.cells.size() != shape.cells;
    for (const TableCell& cell : row.cells) {
      pictures += cell.sources.size();
      irregular = irregular || cell.irregular;
    }
    if (pictures == 0) continue;
    ++found.pictureRows;
    if (irregular || pictures != 1 || row.cells[shape.picture].sources.size() != 1) {
      ++found.irregular;
      continue;
    }
    SourceTarget target = sourceTarget(row.cells[shape.picture].sources[0], folder, platform);
    if (target.kind != SourceTarget::file) {
      if (found.elsewhere++ == 0) found.elsewhereExample = target.name;
      continue;
    }
    if (std::size_t times = ++seen[target.name]; times > 1) {
      // Which of the two rows belongs beside the picture no one can tell: neither.
      found.repeated += times == 2 ? 2 : 1;
      found.byName.erase(target.name);
      continue;
    }
    std::vector<std::u32string> texts;
    for (std::size_t i = 0; i < row.cells.size(); ++i)
      if (i != shape.picture) texts.push_back(row.cells[i].text);
    found.byName.emplace(target.name, std::move(texts));
  }
  return found;
}

// What keeping would bring over, row by row of the new page, or why it cannot.
struct Plan {
  Text whyNot;  // empty when keeping is offered
  std::vector<Text> notes;  // rows whose texts stay behind, and why
  std::vector<std::optional<std::vector<std::u32string>>> carried;  // per row of the new page
  std::optional<RowShape> shape;
  std::vector<RowPlace> places;
  std::size_t kept = 0, added = 0, leftOut = 0, notCarried = 0;
  EarlierRows earlier;
};

Text shown(std::u16string_view text, Platform& platform) {
  bool lossless = false;
  return platform.toGbk(text, lossless);
}

Text rowsWhyNot(const EarlierRows& e, Platform& platform) {
  std::vector<Text> parts;
  if (e.irregular) parts.push_back("有 " + decimal(e.irregular) + " 行的格子被合并、拆分或增减过");
  if (e.elsewhere)
    parts.push_back("有 " + decimal(e.elsewhere) + " 行的图片不在这个文件夹里（例如“" + shown(e.elsewhereExample, platform) +
                    "”；Word 或 WPS 另存为网页时，常把图片挪到一个自己的文件夹里）");
  if (e.repeated) parts.push_back("有 " + decimal(e.repeated) + " 行显示的是同一张图片，分不清哪一行是哪一张的");
  Text joined;
  for (const Text& p : parts) joined += (joined.empty() ? "" : "；") + p;
  return joined;
}

Plan plan(const Text& earlier, Platform& platform, const WorkSheet& sheet, const Text& folderField) {
  Plan p;
  std::string unreadable;
  std::optional<std::u32string> characters = decodePage(earlier, platform, &unreadable);
  if (!characters) {
    p.whyNot = "这份报价单用的字符集（" + unreadable + "）本程序读不懂";
    return p;
  }
  p.shape = rowShape(sheet);
  std::optional<std::vector<RowPlace>> places = programRows(sheet.read(codeText), sheet);
  std::size_t files = sheet.rowCount(fileTable);
  if (!p.shape || !places || places->size() != files) {
    p.whyNot = "报价单的模板（编辑框6、7、8、9、2）被改过，在新的报价单里找不到放名称和价格的格子";
    return p;
  }
  p.places = std::move(*places);
  std::u16string folder = platform.fromGbk(folderField);
  p.earlier = earlierRows(tableRows(*characters), *p.shape, folder, platform);
  const EarlierRows& e = p.earlier;
  if (e.pictureRows == 0) {
    p.whyNot = "在这份报价单里找不到带图片的表格行";
    return p;
  }

  std::size_t matched = 0;
  for (std::size_t r = 0; r < files; ++r) {
    // The file table holds the name as the page's image source does.
    std::u32string source = html::resolveReferences(toUtf32(platform.fromGbk(sheet.cell(fileTable, r, 1))));
    SourceTarget target = sourceTarget(source, folder, platform);
    auto it = target.kind == SourceTarget::file ? e.byName.find(target.name) : e.byName.end();
    if (it == e.byName.end()) {
      p.carried.emplace_back();
      ++p.added;
    } else {
      p.carried.push_back(it->second);
      ++p.kept;
      ++matched;
    }
  }
  p.leftOut = e.byName.size() - matched;
  p.notCarried = e.irregular + e.elsewhere + e.repeated;
  if (p.kept == 0) {
    Text why = rowsWhyNot(e, platform);
    p.whyNot = "这份报价单里没有一行的图片能和文件夹里现在的图片对上" + (why.empty() ? Text() : "（" + why + "）");
    return p;
  }
  if (Text why = rowsWhyNot(e, platform); !why.empty()) p.notes.push_back(why);
  return p;
}

const Text changedPage = "文件夹里已经有一份 报价单.html，而且它被修改过（也许已经填了名称和价格）。\r\n\r\n";

Text threeWayQuestion(const Plan& p) {
  Text q = changedPage +
           "点“是”：保留填好的名称和价格，按文件夹里现在的图片更新表格（新图片加空白的行，已经不在文件夹里的图片去掉它的行）。\r\n"
           "点“否”：做一份全新的、空白的报价单。\r\n"
           "点“取消”：什么都不做，原来的文件保持不变。\r\n\r\n"
           "选“是”或“否”，原来的报价单都会先原样备份到文件夹里的“" +
           Text(keptPagesFolder) + "”里。";
  for (const Text& note : p.notes) q += "\r\n\r\n注意：" + note + "。这些行的名称和价格不会带过来，在备份里还能找到。";
  return q;
}

Text twoWayQuestion(const Plan& p) {
  return changedPage + "里面填写的内容没法带到新的报价单里：" + p.whyNot + "。\r\n\r\n" +
         "点“是”：做一份全新的、空白的报价单，原来的报价单先原样备份到文件夹里的“" + Text(keptPagesFolder) + "”里。\r\n" +
         "点“否”：什么都不做，原来的文件保持不变。";
}

// A cell's text as the page holds it, lines joined by line-break elements.
Text cellContent(std::u32string_view text, Platform& platform) {
  Text out;
  for (std::size_t start = 0;;) {
    std::size_t end = std::min(text.find('\n', start), text.size());
    if (start > 0) out += "<br />";
    out += textForm(toUtf16(text.substr(start, end - start)), platform);
    if (end == text.size()) break;
    start = end + 1;
  }
  return out;
}

// One of the row's two templates, as it stands in the page, with the carried texts in its cells.
Text withTexts(std::string_view piece, const RowShape& shape, bool head, const std::vector<std::u32string>& texts,
               Platform& platform) {
  Text out;
  std::size_t at = 0;
  for (std::size_t i = 0; i < shape.texts.size(); ++i) {
    const TextCellPlace& place = shape.texts[i];
    if (place.inHead != head || i >= texts.size()) continue;
    // A cell left empty keeps what the template puts there.
    Text content = cellContent(texts[i], platform);
    if (content.empty()) continue;
    out.append(piece.substr(at, place.begin - at)).append(content);
    at = place.end;
  }
  return out.append(piece.substr(at));
}

Text carriedPage(std::string_view page, const Plan& p, Platform& platform) {
  Text out;
  out.reserve(page.size() + page.size() / 4);
  std::size_t at = 0;
  for (std::size_t k = 0; k < p.places.size(); ++k) {
    const RowPlace& row = p.places[k];
    if (!p.carried[k]) continue;
    out.append(page.substr(at, row.begin - at));
    out += withTexts(page.substr(row.begin, row.name - row.begin), *p.shape, true, *p.carried[k], platform);
    out.append(page.substr(row.name, row.tail - row.name));
    out += withTexts(page.substr(row.tail, row.end - row.tail), *p.shape, false, *p.carried[k], platform);
    at = row.end;
  }
  return out.append(page.substr(at));
}

// The earlier page, byte for byte, in the kept pages' folder under a name that says when; the
// path of the copy, or nothing when it could not be made.
std::optional<Text> keepCopy(Platform& platform, const Text& folderField, const Text& bytes) {
  Text folder = folderField + Text(keptPagesFolder);
  if (!platform.makeFolder(folder)) return std::nullopt;
  LocalTime t = platform.localTime();
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  for (std::size_t n = 1; n <= 100; ++n) {
    Text path = folder + "\\报价单-" + stamp;
    if (n > 1) path.append("-").append(decimal(n));
    path += ".html";
    switch (platform.createFile(path, bytes)) {
      case Created::made: return path;
      case Created::exists: continue;
      case Created::failed: return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace

Replacing prepareReplacement(Platform& platform, WorkSheet& sheet, const Text& folderField, const FileContent& page) {
  // An empty page holds nothing to lose. One that could not be read never comes here: the build
  // refuses to replace what it could not check.
  if (page.state != FileContent::State::read || page.bytes.empty() || isPristinePage(page.bytes, sheet))
    return {true, {}};
  const Text* earlier = &page.bytes;

  Plan p = plan(*earlier, platform, sheet, folderField);
  bool keep = false;
  if (p.whyNot.empty()) {
    Answer answer = platform.askYesNoCancel(threeWayQuestion(p));
    if (answer == Answer::cancel) return {};
    keep = answer == Answer::yes;
  } else if (!platform.ask(twoWayQuestion(p))) {
    return {};
  }

  std::optional<Text> copy = keepCopy(platform, folderField, *earlier);
  if (!copy) {
    platform.message("原来的报价单没能备份到：\r\n" + folderField + Text(keptPagesFolder) +
                     "\r\n\r\n所以没有用新的报价单替换它，原来的文件没有被改动。请检查这个文件夹能不能写入"
                     "（是不是只读的、磁盘是不是满了）后再试。");
    return {};
  }
  Replacing r{true, "\r\n\r\n原来的报价单已原样备份在：\r\n" + *copy, *copy};
  if (keep) {
    sheet.write(codeText, carriedPage(sheet.read(codeText), p, platform));
    r.report += "\r\n\r\n保留了 " + decimal(p.kept) + " 行填好的名称和价格；新图片 " + decimal(p.added) +
                " 张，加了空白的行；已经不在文件夹里的图片 " + decimal(p.leftOut) + " 张，去掉了它们的行（备份里还有）。";
    if (p.notCarried) r.report += "另有 " + decimal(p.notCarried) + " 行没法对上，它们的内容只在备份里。";
  }
  return r;
}

}  // namespace pricelist
