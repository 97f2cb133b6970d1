// Keeping what was filled in reads back what it writes: any bytes typed into a cell of the page,
// carried once, come out of a second rebuild exactly as the first one wrote them.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "../native/fake_platform.h"
#include "pricelist/page.h"
#include "pricelist/program.h"

using namespace pricelist;

namespace {

const Text folder = "C:\\pictures";
const Text pagePath = "C:\\pictures\\\\报价单.html";

// A rebuild over `earlier` that keeps what was filled in; the page written, or nothing when
// keeping was not offered.
std::optional<Text> rebuild(const Text& earlier) {
  testing_support::FakePlatform platform;
  Program program{platform};
  platform.folders[folder + "\\*.*"] = {u"a.jpg", u"b.jpg"};
  platform.pickerAnswers.push_back(folder);
  platform.files[pagePath] = earlier;
  platform.threeWayAnswer = Answer::yes;
  program.build();
  if (platform.threeWayQuestions.empty()) return std::nullopt;
  return platform.files[pagePath];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string typed(reinterpret_cast<const char*>(data), size);
  WorkSheet sheet;
  std::string head = sheet.read(role::rowHeadTemplate);
  head.resize(head.size() - placeholderStem.size());
  const std::string tail = "\"  /></td>\r\n    <td>";
  Text earlier = sheet.read(role::headerTemplate) + head + "a.jpg" + sheet.read(role::widthAttributeText) + "100" + tail +
                 typed + "</td>\r\n    <td>x</td>\r\n  </tr>" + sheet.read(role::footerTemplate);
  std::optional<Text> once = rebuild(earlier);
  if (!once) return 0;
  std::optional<Text> twice = rebuild(*once);
  // The first page was not the program's own only if something was carried, and then it is
  // offered again and comes out the same.
  if (!isPristinePage(*once, sheet) && (!twice || *twice != *once)) std::abort();
  return 0;
}
