// What the Win32 tests share about names: their GBK spellings and their orders.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "app/explorer_order.h"
#include "app/gbk.h"

namespace testing_support {

inline std::string gbk(const std::wstring& wide) { return app::toGbk(wide); }
// As the platform spells a path GBK cannot: '?' for each character it lacks.
inline std::string lossy(const std::wstring& wide) {
  bool lossless = true;
  return app::toGbk(wide, &lossless);
}

// In plain code-unit order, to compare sets of names.
inline std::vector<std::wstring> sorted(std::vector<std::wstring> names) {
  std::sort(names.begin(), names.end());
  return names;
}

// In Explorer's order, sorted by name.
template <class String>
std::vector<String> explorerSorted(std::vector<String> names) {
  std::sort(names.begin(), names.end(), app::ExplorerLess{});
  return names;
}

}  // namespace testing_support
