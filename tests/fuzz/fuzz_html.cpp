// The tokenizer and the page reader on any bytes: tokens in order, within the input and views
// into it; reading a page's rows never fails, whatever its charset declares; read from its bytes
// as they are, a page gives what the same page converted to UTF-8 gives, and its rows handed
// over one by one as they are read are those rows in that order.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "../native/gbk_posix.h"
#include "pricelist/earlier/characters.h"
#include "pricelist/earlier/earlier_page.h"
#include "pricelist/earlier/html.h"
#include "pricelist/earlier/sources.h"

using namespace pricelist;

namespace {

bool within(std::string_view part, std::string_view whole) {
  return part.empty() || (part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size());
}

std::vector<TableRow> seen(std::vector<TableRow> rows) {
  for (TableRow& row : rows)
    for (TableCell& cell : row.cells) cell.begin = cell.end = 0;
  return rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);

  std::size_t at = 0;
  html::Tokenizer tokens(bytes);
  while (const html::Token* t = tokens.next()) {
    if (t->begin < at || t->end < t->begin || t->end > bytes.size()) std::abort();
    at = t->end;
    bool tag = t->kind == html::Token::startTag || t->kind == html::Token::endTag;
    if (tag && t->name.empty()) std::abort();
    if (!within(t->name, bytes) || !within(t->data, bytes)) std::abort();
    if (t->kind == html::Token::text && t->data != std::string_view(bytes).substr(t->begin, t->end - t->begin)) std::abort();
    for (const html::Attribute& a : t->attributes)
      if (!within(a.name, bytes) || !within(a.value, bytes) || a.name.data() < bytes.data() + t->begin) std::abort();
  }

  testing_support::GbkPlatform platform;
  std::optional<PageText> read = readEarlierPage(bytes, platform, nullptr);
  struct TakenRows : RowSink {
    std::vector<TableRow> rows;
    void take(TableRow& row) override { rows.push_back(row); }
  } taken;
  std::optional<PageText> streamed = readEarlierPage(bytes, platform, nullptr, &taken);
  if (streamed.has_value() != read.has_value()) std::abort();
  if (!read) return 0;
  if (taken.rows != read->rows || !streamed->rows.empty() || streamed->outside != read->outside) std::abort();
  PageText converted = readBytes({{}, Encoding::utf8, utf8Of(characters(read->read, platform))}, platform);
  if (seen(converted.rows) != seen(read->rows) || converted.outside != read->outside) std::abort();
  std::string_view page = read->read.bytes();
  for (const TableRow& row : read->rows)
    for (const TableCell& cell : row.cells) {
      // What the ends of a cell hold is no text.
      std::string_view text = cell.text;
      if (!text.empty() && (text.front() == ' ' || text.back() == ' ' || text.starts_with("<br />") ||
                            text.ends_with("<br />") || text.starts_with("&nbsp;") || text.ends_with("&nbsp;")))
        std::abort();
      if (cell.begin > cell.end || cell.end > page.size()) std::abort();
      for (const std::u16string& source : cell.sources) sourceTarget(source, u"C:\\图片\\", platform);
    }
  return 0;
}
