#include "pricelist/page.h"

namespace pricelist {

bool isPristinePage(std::string_view page, const WorkSheet& sheet) {
  const Text& header = sheet.read(role::headerTemplate);
  // In the page a row's placeholder, which the row head template begins, stands replaced by the
  // picture's name.
  std::string_view rowHead = sheet.read(role::rowHeadTemplate);
  if (rowHead.ends_with(placeholderStem)) rowHead.remove_suffix(placeholderStem.size());
  const Text& widthAttribute = sheet.read(role::widthAttributeText);
  const Text& rowTail = sheet.read(role::rowTailTemplate);
  const Text& footer = sheet.read(role::footerTemplate);

  if (!page.starts_with(header)) return false;
  page.remove_prefix(header.size());
  while (page != footer) {
    std::size_t before = page.size();
    if (!page.starts_with(rowHead)) return false;
    page.remove_prefix(rowHead.size());
    // A file name holds no double quote and no line break; neither does a typed width.
    std::size_t nameEnd = page.find(widthAttribute);
    if (nameEnd == std::string_view::npos || page.substr(0, nameEnd).find_first_of("\"\r\n") != std::string_view::npos)
      return false;
    page.remove_prefix(nameEnd + widthAttribute.size());
    std::size_t widthEnd = page.find(rowTail);
    if (widthEnd == std::string_view::npos || page.substr(0, widthEnd).find_first_of("\r\n") != std::string_view::npos)
      return false;
    page.remove_prefix(widthEnd + rowTail.size());
    if (page.size() == before) return false;  // empty templates: no row to recognise
  }
  return true;
}

}  // namespace pricelist
