#include "pricelist/earlier/told.h"

#include <algorithm>

#include "pricelist/earlier/characters.h"

namespace pricelist {

Text shown(std::u16string_view text, TextCodec& codec) {
  bool lossless = false;
  return codec.toGbk(text, lossless);
}

namespace {

// A short piece of a text for the question: its first characters, on one line.
Text example(std::string_view form, TextCodec& codec) {
  std::u16string text = formCharacters(form, codec);
  std::size_t end = 0;
  for (int characters = 0; characters < 20 && end < text.size(); ++characters) end += characterAt(text, end).units;
  std::u16string piece(text.substr(0, end));
  for (char16_t& c : piece)
    if (c == '\n') c = ' ';
  if (text.size() > piece.size()) piece += u"…";
  return shown(piece, codec);
}

// Rows left out for one reason, said with the picture of one of them: "有 2 行（例如“a.jpg”那一行）" and why.
Text rowsSaid(const LeftOut& rows, std::string_view why, TextCodec& codec) {
  return "有 " + decimal(rows.rows) + " 行（例如“" + shown(rows.example, codec) + "”那一行）" + Text(why);
}

}  // namespace

Text rowsWhyNot(const EarlierRows& e, TextCodec& codec) {
  std::vector<Text> parts;
  if (e.irregular.rows)
    parts.push_back(rowsSaid(e.irregular, "的格子和表头的栏对不上", codec));
  if (e.twoPictures.rows)
    parts.push_back(rowsSaid(e.twoPictures, "里有两张或更多的图片，分不清这一行是哪一张的", codec));
  if (e.elsewhere)
    parts.push_back("有 " + decimal(e.elsewhere) + " 行的图片不在这个文件夹里（例如“" + shown(e.elsewhereExample, codec) +
                    "”；Word 或 WPS 另存为网页时，常把图片挪到一个自己的文件夹里）");
  if (e.repeated)
    parts.push_back("有 " + decimal(e.repeated) + " 行显示的是同一张图片（例如“" + shown(e.repeatedExample, codec) +
                    "”），分不清哪一行是哪一张的");
  Text joinedParts;
  for (const Text& p : parts) joinedParts += (joinedParts.empty() ? "" : "；") + p;
  return joinedParts;
}

std::vector<Text> leftBehind(const Plan& p, TextCodec& codec) {
  const EarlierRows& e = p.earlier;
  std::vector<Text> notes;
  if (Text why = rowsWhyNot(e, codec); !why.empty()) notes.push_back(why + "。这些行的名称和价格不会带过来");
  std::size_t goneFilled = 0;
  std::u16string goneExample;
  for (const Carried& carried : e.pictures)
    if (carried.matched && !carried.inFolder && carried.filled()) {
      const std::u16string& name = *e.pictureNames[carried.row];
      if (goneFilled++ == 0 || name < goneExample) goneExample = name;
    }
  if (goneFilled)
    notes.push_back("有 " + decimal(goneFilled) + " 行填了内容的图片已经不在文件夹里（例如“" + shown(goneExample, codec) +
                    "”），它们的行会去掉");
  if (!e.added.empty() && !e.addedCarried) {
    Text names;
    for (const AddedColumn& a : e.added) names += (names.empty() ? "“" : "、“") + example(a.name, codec) + "”";
    notes.push_back("后来加的 " + decimal(e.added.size()) + " 栏（" + names + "）不会带过来，因为有的带图片的行格子对不上");
  }
  if (e.otherTables)
    notes.push_back("别的表格里（或格子里套的表格里）有 " + decimal(e.otherTables) + " 行（例如“" + example(e.otherExample, codec) +
                    "”）不会带过来");
  if (!e.outsideLeft.empty())
    notes.push_back("表格和表格之间的文字（例如“" + example(e.outsideLeft, codec) + "”）不会带过来");
  bool headerPlaced = p.header.found, footerPlaced = p.header.footerTableEnd.has_value();
  if (!e.before.empty() && !headerPlaced)
    notes.push_back("表格上面的文字（例如“" + example(e.before, codec) + "”）不会带过来");
  if (!e.after.empty() && !footerPlaced)
    notes.push_back("表格下面的文字（例如“" + example(e.after, codec) + "”）不会带过来");
  if (e.unshown.rows)
    notes.push_back(rowsSaid(e.unshown, "里有删除线、上标或下标，这些不会带过来，文字和别的格式照旧", codec));
  if (e.merged.rows)
    notes.push_back(rowsSaid(e.merged, "有格子和上一行合并在一起：合并的格子里的内容只带到上一行", codec));
  return notes;
}

namespace {

// The notes of what stays behind, for the end of the question.
Text notesText(const Plan& p) {
  Text out;
  for (const Text& note : p.notes) out += "\r\n\r\n注意：" + note + "。";
  if (!out.empty()) out += "\r\n\r\n没带过来的内容在备份里还能找到。";
  return out;
}

// The question's opening: what the page in the folder holds, and the rows filled in it, which
// the seller can count there.
Text pageHolds(const Plan& p) {
  const std::vector<Carried>& rows = p.earlier.pictures;
  std::size_t filled = std::count_if(rows.begin(), rows.end(), [](const Carried& row) { return row.matched && row.filled(); });
  if (!p.own) {
    if (filled == 0) return "文件夹里已经有一份 报价单.html，而且它被修改过（也许已经填了名称和价格）。\r\n\r\n";
    return "文件夹里已经有一份 报价单.html，而且它被修改过，里面有 " + decimal(filled) + " 行填好了名称和价格。\r\n\r\n";
  }
  return "文件夹里已经有一份 报价单.html，是本程序上次做的，里面有 " + decimal(filled) + " 行填好了名称和价格。\r\n\r\n";
}

}  // namespace

Text foundPage(const EarlierPage& page, const Plan& p) {
  Text said;
  if (page.changed) {
    said = "就在刚才，报价单.html 又被保存过（也许是在 Word 或 WPS 里又保存了一次）。下面说的是它现在的样子。\r\n";
    if (!page.keptBefore.empty()) said += "它改动之前的样子已经原样备份在：\r\n" + page.keptBefore + "\r\n";
    said += "\r\n";
  }
  if (page.content.leftByAKilledBuild)
    return said + "文件夹里没有 报价单.html，只有上一次没做完的一份（那一次在替换报价单时被中断了），"
                  "里面可能有填好的名称和价格。程序把它当作原来的报价单。\r\n\r\n";
  return said + pageHolds(p);
}

Text threeWayQuestion(const Text& found, const Plan& p) {
  Text q = found +
           "点“是”：保留填好的名称和价格，行的顺序、标题行和格式照旧，按文件夹里现在的图片更新表格（新图片加空白的行，"
           "已经不在文件夹里的图片去掉它的行）。\r\n"
           "点“否”：做一份全新的、空白的报价单。\r\n"
           "点“取消”：什么都不做，原来的文件保持不变。\r\n\r\n"
           "选“是”或“否”，原来的报价单都会先原样备份到文件夹里的“" +
           Text(keptPagesFolder) + "”里。";
  return q + notesText(p);
}

// OK and Cancel, not Yes and No: in the question with three buttons No makes a fresh page, and
// here a fresh page is never behind a button that means "leave it" there.
Text twoWayQuestion(const Text& found, const Plan& p) {
  return found + "里面填写的内容没法带到新的报价单里：" + p.whyNot + "。\r\n\r\n" +
         "点“确定”：做一份全新的、空白的报价单，原来的报价单先原样备份到文件夹里的“" + Text(keptPagesFolder) + "”里。\r\n" +
         "点“取消”：什么都不做，原来的文件保持不变。";
}

Text emptiedQuestion(const EarlierPage& page) {
  Text question = "文件夹里的 报价单.html 现在是空的，可是刚才读它的时候它还有内容（也许另一个程序正在保存它，"
                  "等了几秒钟也没有保存完）。";
  if (!page.keptBefore.empty()) question += "它刚才的样子已经原样备份在：\r\n" + page.keptBefore + "\r\n";
  return question +
         "\r\n点“确定”：做一份全新的、空白的报价单。\r\n"
         "点“取消”：什么都不做，这个空的报价单保持不变。";
}

Text copyFailure(Platform& platform, const Text& folderField, const EarlierPage& page, const KeptCopy& kept) {
  const Text folder = page.folder + Text(keptPagesFolder);
  const Text nothingReplaced = "所以没有用新的报价单替换原来的报价单，原来的文件没有被改动。";
  switch (kept.folder) {
    case FolderMade::linked:
      return "文件夹里的“" + Text(keptPagesFolder) + "”是一个链接（或交接点），指向别的地方：\r\n" + folder +
             "\r\n\r\n为了不把备份写到别处，程序没有在那里备份，" + nothingReplaced + "请把这个链接改个名字或者移走，再点“选择图片文件夹”重新制作。";
    case FolderMade::notAFolder:
      return "文件夹里有一个名叫“" + Text(keptPagesFolder) + "”的文件（不是文件夹），原来的报价单没法备份进去：\r\n" + folder +
             "\r\n\r\n" + nothingReplaced + "请把这个文件改个名字或者移走，再点“选择图片文件夹”重新制作。";
    default:
      break;
  }
  if (!platform.folderExists(folderField))
    return "报价单没有保存成功：\r\n" + page.folder + "\r\n\r\n这个文件夹已经不存在了（可能被删除或改了名字）。请重新选择文件夹。";
  return "原来的报价单没能备份到：\r\n" + folder + "\r\n\r\n" + nothingReplaced +
         "请检查这个文件夹能不能写入（是不是只读的、磁盘是不是满了）后再试。";
}

Text unreadableCharset(std::string_view name) { return "这份报价单用的字符集（" + Text(name) + "）本程序读不懂"; }

Text changedTemplates() { return "报价单的模板（编辑框6、7、8、9、2）被改过，在新的报价单里找不到放名称和价格的格子"; }

Text noPictureRows() { return "在这份报价单里找不到带图片的表格行"; }

Text nothingMatched(const EarlierRows& e, TextCodec& codec) {
  Text why = rowsWhyNot(e, codec);
  if (e.matched == 0) return "这份报价单里带图片的行都没法对上（" + why + "）";
  const std::u16string* first = nullptr;
  for (const Carried& c : e.pictures)
    if (c.matched && (!first || *e.pictureNames[c.row] < *first)) first = &*e.pictureNames[c.row];
  return "这份报价单里的图片现在都不在文件夹里了（例如“" + shown(*first, codec) + "”）" + (why.empty() ? Text() : "；另外" + why);
}

Text copyReport(const Text& path, bool already) {
  // A second copy of the same bytes would only pile up; the one there says it all.
  if (already) return "\r\n\r\n原来的报价单和备份里最近的一份一模一样，没有再备份一次：\r\n" + path;
  return "\r\n\r\n原来的报价单已原样备份在：\r\n" + path;
}

// The blank rows added: for new pictures, where the page is the program's own, which held every
// picture the folder had; otherwise for new pictures or for rows the seller deleted, which no one
// can tell apart without the folder's past.
Text keptReport(const Plan& p) {
  std::size_t blank = p.added - p.uncarried;
  Text report = "\r\n\r\n保留了 " + decimal(p.filled) + " 行填好的名称和价格；";
  if (p.own || blank == 0)
    report += "新图片 " + decimal(blank) + " 张，加了空白的行；";
  else
    report += "加了 " + decimal(blank) + " 行空白的行（给新图片，或者给删掉过行的图片）；";
  report += "已经不在文件夹里的图片 " + decimal(p.leftOut) + " 张，去掉了它们的行（备份里还有）。";
  if (p.notCarried) {
    report += "另有 " + decimal(p.notCarried) + " 行没法对上，它们的内容只在备份里";
    if (p.uncarried) report += "（它们的图片各加了一行空白的行）";
    report += "。";
  }
  return report;
}

Text copyGone(const Text& path) {
  return "\r\n\r\n原来的报价单的备份不见了（也许被另一个程序删掉了），也没能再备份一次：\r\n" + path;
}

Text displacedReport(bool emptyPage, const std::optional<Text>& kept, const Text& displaced) {
  // An empty page may be one that another program has only begun to save, and writes into later.
  const Text said = emptyPage ? "\r\n\r\n原来的 报价单.html 是空的（也许另一个程序正在往里面保存），它原样"
                              : "\r\n\r\n就在替换报价单的那一刻，报价单.html 又被保存了一次（也许是在 Word 或 WPS 里）。"
                                "这一次保存的内容没有带到新的报价单里，它原样";
  return said + (kept ? "备份在：\r\n" + *kept : "留在：\r\n" + displaced);
}

}  // namespace pricelist
