// The tokenizer and the page reader on any bytes: tokens in order and within the input, names in
// lower case; reading a page's rows never fails, whatever its charset declares; read from its
// bytes, a page gives exactly what it gives decoded whole first, and its rows handed over one by
// one as they are read are those rows in that order.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "../native/gbk_posix.h"
#include "pricelist/earlier/earlier_page.h"
#include "pricelist/earlier/html.h"

using namespace pricelist;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  std::u32string wide(bytes.begin(), bytes.end());
  for (char32_t& c : wide) c = static_cast<unsigned char>(c);

  std::size_t at = 0;
  for (const html::Token& t : html::tokenize(wide)) {
    if (t.begin < at || t.end < t.begin || t.end > wide.size()) std::abort();
    at = t.end;
    for (char32_t c : t.name)
      if ((c >= 'A' && c <= 'Z') || c == 0) std::abort();
    for (const html::Attribute& a : t.attributes)
      for (char32_t c : a.name)
        if (c >= 'A' && c <= 'Z') std::abort();
    if ((t.kind == html::Token::startTag || t.kind == html::Token::endTag) && t.name.empty()) std::abort();
  }

  testing_support::GbkPlatform platform;
  std::optional<std::u32string> page = decodePage(bytes, platform, nullptr);
  std::optional<PageText> read = readEarlierPage(bytes, platform, nullptr);
  if (page.has_value() != read.has_value()) std::abort();
  struct TakenRows : RowSink {
    std::vector<TableRow> rows;
    void take(TableRow& row) override { rows.push_back(row); }
    void restart() override { rows.clear(); }
  } taken;
  std::optional<PageText> streamed = readEarlierPage(bytes, platform, nullptr, taken);
  if (streamed.has_value() != read.has_value()) std::abort();
  if (page) {
    PageText whole = readPage(*page);
    if (whole.rows != read->rows || whole.outside != read->outside) std::abort();
    if (whole.rows != taken.rows || !streamed->rows.empty() || whole.outside != streamed->outside) std::abort();
  }
  if (page) {
    for (const TableRow& row : tableRows(*page))
      for (const TableCell& cell : row.cells) {
        if (!cell.text.empty() && (cell.text.front() == ' ' || cell.text.back() == ' ' || cell.text.front() == '\n'))
          std::abort();  // what the ends of a cell hold is no text
        for (const std::u32string& source : cell.sources) sourceTarget(source, u"C:\\图片\\", platform);
      }
  }
  return 0;
}
