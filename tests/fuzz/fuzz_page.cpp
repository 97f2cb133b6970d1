// The check for a page as the program writes it: never fooled by what the program writes, never
// crashing on what a word processor writes, and never taking a page with text inserted into one
// of its template parts for one the program wrote.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "pricelist/page.h"

using namespace pricelist;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  WorkSheet sheet;
  std::string input(reinterpret_cast<const char*>(data), size);
  isPristinePage(input, sheet);

  // Rows made from the input's lines as names and width: a page the program could have written.
  // The last line is no row: it is the text to insert.
  std::string rowHead(rowHeadBeforeName(sheet));
  std::string page = sheet.read(Field::headerTemplate);
  std::string width, inserted;
  std::size_t rows = 0;
  for (std::size_t start = 0; start <= input.size() && rows < 50; ++rows) {
    std::size_t end = std::min(input.find('\n', start), input.size());
    std::string name = input.substr(start, end - start);
    start = end + 1;
    if (start > input.size()) {
      inserted = name;
      break;
    }
    if (name.find_first_of("\"\r\n") != std::string::npos) continue;
    if (rows == 0) {
      width = name;
      continue;
    }
    page += rowHead + name + sheet.read(Field::widthAttributeText) + width + sheet.read(Field::rowTailTemplate);
  }
  page += sheet.read(Field::footerTemplate);
  if (width.find(sheet.read(Field::rowTailTemplate)) != std::string::npos) return 0;
  std::optional<std::vector<RowPlace>> places = programRows(page, sheet);
  if (!places) std::abort();

  // Text inserted into a template part, but not where a name or a width begins or ends, which
  // would only make it another name or width: taken for the program's own page only when it
  // holds rows of its own.
  if (inserted.empty() || inserted.size() < 3) return 0;
  std::size_t at = (static_cast<unsigned char>(inserted[0]) << 8 | static_cast<unsigned char>(inserted[1])) % (page.size() + 1);
  inserted.erase(0, 2);
  std::size_t widthAttribute = sheet.read(Field::widthAttributeText).size();
  std::string_view written = page;
  for (const RowPlace& row : *places) {
    std::size_t widthAt = row.nameEnd + widthAttribute;
    if ((at >= row.name && at <= row.nameEnd) || (at >= widthAt && at <= row.tail)) return 0;
    // Nor text that begins with the rest of the template before a name, or ends with what of the
    // template after it stands before the text: the template is then whole, and the text part of
    // the name ("方形图片标注" inserted into the middle of the row's own "方形图片标注").
    if (at >= row.begin && at < row.name && inserted.starts_with(written.substr(at, row.name - at))) return 0;
    if (at > row.nameEnd && at < widthAt && inserted.ends_with(written.substr(row.nameEnd, at - row.nameEnd))) return 0;
  }
  std::string edited = page;
  edited.insert(at, inserted);
  std::optional<std::vector<RowPlace>> editedRows = programRows(edited, sheet);
  if (editedRows && editedRows->size() <= places->size()) std::abort();
  return 0;
}
