// Keeping what was filled in reads back what it writes: any bytes typed into the page, carried
// once, come out of a second rebuild exactly as the first one wrote them. And nothing the seller
// wrote is lost unsaid: every word of the earlier page is in the new one, or the question has a
// note of what stays behind.
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <set>
#include <string>

#include "../native/fake_platform.h"
#include "pricelist/earlier/characters.h"
#include "pricelist/earlier/earlier_page.h"
#include "pricelist/page.h"
#include "pricelist/program.h"

using namespace pricelist;

namespace {

const Text folder = "C:\\pictures";
const Text pagePath = "C:\\pictures\\\\报价单.html";

// clang keeps narrow literals UTF-8, where the program's texts are GBK: the texts written here are
// made GBK. (The work sheet's templates are GBK already, made so by the compiler.)
Text gbk(const Text& utf8) { return testing_support::convert(utf8, "UTF-8", "GBK"); }

struct Rebuilt {
  Text page, question;
};

// A rebuild over `earlier` that keeps what was filled in; the page written and the question, or
// nothing when keeping was not offered.
std::optional<Rebuilt> rebuild(const Text& earlier) {
  testing_support::FakePlatform platform;
  Program program{platform};
  platform.folders[folder + "\\*.*"] = {u"a.jpg", u"b.jpg"};
  platform.pickerAnswers.push_back(folder);
  platform.files[pagePath] = earlier;
  platform.threeWayAnswer = Answer::yes;
  program.build();
  if (platform.threeWayQuestions.empty()) return std::nullopt;
  return Rebuilt{platform.files[pagePath], platform.threeWayQuestions[0]};
}

// The words a reader sees on the page, in its tables and around them.
std::set<std::u32string> words(const Text& page) {
  testing_support::FakePlatform platform;
  std::set<std::u32string> out;
  std::optional<PageText> read = readEarlierPage(page, platform, nullptr);
  if (!read) return out;
  std::vector<std::u32string> texts;
  for (const Text& text : read->outside) texts.push_back(toUtf32(formCharacters(text, platform)));
  for (const TableRow& row : read->rows)
    for (const TableCell& cell : row.cells) texts.push_back(toUtf32(formCharacters(cell.text, platform)));
  for (const std::u32string& text : texts) {
    std::u32string word;
    for (char32_t c : text + U" ") {
      if (c == ' ' || c == '\n' || c == '\t' || c == 0xA0) {
        if (!word.empty()) out.insert(word);
        word.clear();
      } else {
        word += c;
      }
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  int where = data[0] % 5;
  // Markup a seller's tools write, for the fuzzer to start from: tables, rows, cells, formatting.
  const char* fragments[] = {"", "<table><tr><td>", "</td><td>", "</tr><tr><td>", "<td colspan=2>", "<p>", "<b>",
                             "</table>", "<img src=\"b.jpg\">", "<br>"};
  std::string typed = fragments[data[0] / 5 % std::size(fragments)];
  typed.append(reinterpret_cast<const char*>(data + 1), size - 1);
  WorkSheet sheet;
  std::string head = sheet.read(Field::rowHeadTemplate);
  head.resize(head.size() - placeholderStem.size());
  const std::string tail = "\"  /></td>\r\n    <td>";
  auto pictureRow = [&](const Text& source, const Text& name) {
    return head + source + sheet.read(Field::widthAttributeText) + "100" + tail + name + "</td>\r\n    <td>x</td>\r\n  </tr>";
  };
  Text header = sheet.read(Field::headerTemplate), footer = sheet.read(Field::footerTemplate);
  Text rows = pictureRow("a.jpg", where == 0 ? typed : gbk("名")) + pictureRow("b.jpg", gbk("茶"));
  switch (where) {
    case 1: header.insert(header.find("<table"), typed); break;                // above the table
    case 2: footer.insert(footer.find("</table>") + 8, typed); break;          // below it
    case 3: rows += "<tr><td></td><td></td><td>" + typed + "</td><td></td></tr>"; break;  // a row of its own
    case 4: rows.insert(rows.find("/>") + 2, typed); break;                    // beside a picture
  }
  Text earlier = header + rows + footer;
  std::optional<Rebuilt> once = rebuild(earlier);
  if (!once) return 0;
  // Nothing lost without a word.
  if (once->question.find("注意") == Text::npos) {
    std::set<std::u32string> now = words(once->page);
    for (const std::u32string& w : words(earlier))
      if (!now.contains(w)) std::abort();
  }
  std::optional<Rebuilt> twice = rebuild(once->page);
  // The first page was not the program's own only if something was carried, and then it is
  // offered again and comes out the same.
  if (!isPristinePage(once->page, sheet) && (!twice || twice->page != once->page)) std::abort();
  return 0;
}
