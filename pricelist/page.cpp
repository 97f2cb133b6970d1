#include "pricelist/page.h"

namespace pricelist {

std::string_view rowHeadBeforeName(const WorkSheet& sheet) {
  // In the page a row's placeholder, which the row head template begins, stands replaced by the
  // picture's name.
  std::string_view rowHead = sheet.read(Field::rowHeadTemplate);
  if (rowHead.ends_with(placeholderStem)) rowHead.remove_suffix(placeholderStem.size());
  return rowHead;
}

std::string_view programsPageOpening() {
  static const Text opening = [] {
    const WorkSheet initial;
    const Text& header = initial.read(Field::headerTemplate);
    return header.substr(0, header.find("<table"));
  }();
  return opening;
}

namespace {

// Where `what` first stands in `text` from `from` on, when what stands before it could be part of
// an attribute value as it is: without a double quote, which would end the value, and without a
// line break. The look ends at the first of them: a page that is no longer the program's is not
// searched to its end for each row.
std::size_t findInValue(std::string_view text, std::string_view what, std::size_t from) {
  if (what.empty()) return from <= text.size() ? from : std::string_view::npos;
  for (std::size_t at = from; at < text.size(); ++at) {
    char c = text[at];
    if (c == what[0] && text.substr(at).starts_with(what)) return at;
    if (c == '"' || c == '\r' || c == '\n') break;
  }
  return std::string_view::npos;
}

}  // namespace

std::optional<std::vector<RowPlace>> programRows(std::string_view page, const WorkSheet& sheet) {
  const Text& header = sheet.read(Field::headerTemplate);
  std::string_view rowHead = rowHeadBeforeName(sheet);
  const Text& widthAttribute = sheet.read(Field::widthAttributeText);
  const Text& rowTail = sheet.read(Field::rowTailTemplate);
  const Text& footer = sheet.read(Field::footerTemplate);

  std::vector<RowPlace> rows;
  if (!page.starts_with(header)) return std::nullopt;
  // Room for as many rows as the page could hold, each at least its templates long.
  if (std::size_t least = rowHead.size() + widthAttribute.size() + rowTail.size(); least > 0)
    rows.reserve((page.size() - header.size()) / least + 1);
  std::size_t at = header.size();
  std::string_view rest = page.substr(at);
  while (rest != footer) {
    RowPlace row{};
    row.begin = at;
    if (!rest.starts_with(rowHead)) return std::nullopt;
    std::size_t nameAt = rowHead.size();
    // A file name holds no double quote and no line break.
    std::size_t nameEnd = findInValue(rest, widthAttribute, nameAt);
    if (nameEnd == std::string_view::npos) return std::nullopt;
    std::size_t widthAt = nameEnd + widthAttribute.size();
    // One width for every row, from one field; a quote in it would end the attribute early.
    std::size_t widthEnd = findInValue(rest, rowTail, widthAt), heightAt = widthEnd;
    if (widthEnd == std::string_view::npos) {
      // The picture's height, where its size was known, and the row tail right behind it.
      widthEnd = findInValue(rest, heightAttributeText, widthAt);
      if (widthEnd == std::string_view::npos) return std::nullopt;
      heightAt = widthEnd + heightAttributeText.size();
      while (heightAt < rest.size() && rest[heightAt] >= '0' && rest[heightAt] <= '9') ++heightAt;
      if (heightAt == widthEnd + heightAttributeText.size() || !rest.substr(heightAt).starts_with(rowTail)) return std::nullopt;
    }
    std::string_view width = rest.substr(widthAt, widthEnd - widthAt);
    if (!rows.empty() && width != page.substr(rows[0].nameEnd + widthAttribute.size(),
                                              rows[0].height - rows[0].nameEnd - widthAttribute.size()))
      return std::nullopt;
    std::size_t rowEnd = heightAt + rowTail.size();
    if (rowEnd == 0) return std::nullopt;  // empty templates: no row to recognise
    row.name = at + nameAt;
    row.nameEnd = at + nameEnd;
    row.height = at + widthEnd;
    row.tail = at + heightAt;
    row.end = at + rowEnd;
    rows.push_back(row);
    at += rowEnd;
    rest.remove_prefix(rowEnd);
  }
  return rows;
}

bool isPristinePage(std::string_view page, const WorkSheet& sheet) { return programRows(page, sheet).has_value(); }

}  // namespace pricelist
