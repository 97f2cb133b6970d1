// Split at CR LF and replace-all against their plainest definitions; base names.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "pricelist/text.h"

using namespace pricelist;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  // Three texts separated by zero bytes: the text, a find text, a replacement.
  std::size_t a = input.find('\0'), b = a == std::string::npos ? a : input.find('\0', a + 1);
  std::string text = input.substr(0, a);
  std::string find = a == std::string::npos ? "" : input.substr(a + 1, b == std::string::npos ? b : b - a - 1);
  std::string with = b == std::string::npos ? "" : input.substr(b + 1);

  // The pieces joined by CR LF give the text back, less one final CR LF.
  auto pieces = splitCrLf(text);
  std::string joined;
  for (std::size_t i = 0; i < pieces.size(); ++i) joined.append(i ? "\r\n" : "").append(pieces[i]);
  std::string expected = text.ends_with("\r\n") ? text.substr(0, text.size() - 2) : text;
  if (joined != expected && !(pieces.empty() && text.empty())) std::abort();
  if (crlfPieceCount(text, countCrLf(text)) != pieces.size()) std::abort();

  // Replace-all, the slow way: walk the text, match at each place, jump over each match.
  std::string slow;
  for (std::size_t i = 0; i < text.size();) {
    if (!find.empty() && text.compare(i, find.size(), find) == 0) {
      slow += with;
      i += find.size();
    } else {
      slow += text[i++];
    }
  }
  if (replaceAll(text, find, with) != slow) std::abort();

  std::string base = baseName(text);
  if (text.find('.') == std::string::npos ? !base.empty() : text.compare(0, base.size(), base) != 0 ||
                                                                 text[base.size()] != '.' ||
                                                                 text.find('.', base.size() + 1) != std::string::npos)
    std::abort();
  return 0;
}
