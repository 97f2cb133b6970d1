// Explorer's order of file names, sorted by name: StrCmpLogicalW's (1, 2, 10), names it calls
// equal in the order of their UTF-16 code units.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace app {

// The order itself, for names of either kind.
struct ExplorerLess {
  bool operator()(const std::wstring& a, const std::wstring& b) const;
  bool operator()(const std::u16string& a, const std::u16string& b) const;
};

void sortAsExplorer(std::vector<std::u16string>& names);
// The same from a given first guess at the order (a permutation of the names' places), however
// wrong it is.
void sortAsExplorerFrom(std::vector<std::u16string>& names, const std::vector<std::uint32_t>& start);

}  // namespace app
