// The check for a page as the program writes it: never fooled by what the program writes, never
// crashing on what a word processor writes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "pricelist/page.h"

using namespace pricelist;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  WorkSheet sheet;
  std::string input(reinterpret_cast<const char*>(data), size);
  isPristinePage(input, sheet);

  // Rows made from the input's pieces as names and width: a page the program could have written.
  std::string rowHead = sheet.read(role::rowHeadTemplate);
  rowHead.resize(rowHead.size() - placeholderStem.size());
  std::string page = sheet.read(role::headerTemplate);
  std::string width;
  std::size_t rows = 0;
  for (std::size_t start = 0; start <= input.size() && rows < 50; ++rows) {
    std::size_t end = std::min(input.find('\n', start), input.size());
    std::string name = input.substr(start, end - start);
    start = end + 1;
    if (name.find_first_of("\"\r\n") != std::string::npos) continue;
    if (rows == 0) {
      width = name;
      continue;
    }
    page += rowHead + name + sheet.read(role::widthAttributeText) + width + sheet.read(role::rowTailTemplate);
  }
  page += sheet.read(role::footerTemplate);
  if (width.find(sheet.read(role::rowTailTemplate)) == std::string::npos && !isPristinePage(page, sheet)) std::abort();
  return 0;
}
