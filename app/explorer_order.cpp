#include "app/explorer_order.h"

#include <windows.h>
#include <shlwapi.h>

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace app {
namespace {

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
const wchar_t* wide(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

struct ExplorerLess {
  bool operator()(const std::u16string* a, const std::u16string* b) const {
    int order = StrCmpLogicalW(wide(*a), wide(*b));
    return order != 0 ? order < 0 : *a < *b;
  }
};

// A key per name that puts the names nearly in StrCmpLogicalW's order at the price of one call
// per distinct character: digit runs as numbers, every other character by its rank under
// ChrCmpIW, the comparison StrCmpLogicalW makes of single characters.
std::vector<std::uint32_t> nearOrder(const std::vector<std::u16string>& names) {
  std::vector<char16_t> characters;
  std::vector<bool> seen(65536, false);
  for (const std::u16string& name : names)
    for (char16_t c : name)
      if (!isDigit(c) && !seen[c]) {
        seen[c] = true;
        characters.push_back(c);
      }
  std::sort(characters.begin(), characters.end(), [](char16_t a, char16_t b) { return ChrCmpIW(a, b) < 0; });
  std::vector<std::uint32_t> rank(65536, 0);
  for (std::size_t i = 0, r = 0; i < characters.size(); ++i) {
    if (i > 0 && ChrCmpIW(characters[i - 1], characters[i]) < 0) ++r;
    rank[characters[i]] = static_cast<std::uint32_t>(r);
  }
  // Some StrCmpLogicalW read a digit run into a 32-bit int, so long runs wrap (Wine's does).
  const bool wraps = StrCmpLogicalW(L"4294967296", L"1") < 0;

  std::vector<std::uint32_t> keys;
  std::vector<std::size_t> start(names.size() + 1);
  keys.reserve(names.size() * 24);
  for (std::size_t i = 0; i < names.size(); ++i) {
    start[i] = keys.size();
    const std::u16string& s = names[i];
    for (std::size_t p = 0; p < s.size();) {
      if (!isDigit(s[p])) {
        keys.push_back(1 + rank[s[p++]]);
        continue;
      }
      std::uint64_t value = 0;
      bool huge = false;
      for (; p < s.size() && isDigit(s[p]); ++p) {
        huge = huge || value > (UINT64_MAX - 9) / 10;
        value = value * 10 + static_cast<std::uint64_t>(s[p] - u'0');
      }
      if (wraps)
        value = static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(static_cast<std::uint32_t>(value))) +
                                           0x80000000LL);
      else if (huge)
        value = UINT64_MAX;
      keys.insert(keys.end(), {0u, static_cast<std::uint32_t>(value >> 32), static_cast<std::uint32_t>(value)});
    }
  }
  start[names.size()] = keys.size();

  std::vector<std::uint32_t> order(names.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint32_t>(i);
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    bool less = std::lexicographical_compare(keys.begin() + static_cast<std::ptrdiff_t>(start[a]),
                                             keys.begin() + static_cast<std::ptrdiff_t>(start[a + 1]),
                                             keys.begin() + static_cast<std::ptrdiff_t>(start[b]),
                                             keys.begin() + static_cast<std::ptrdiff_t>(start[b + 1]));
    if (less) return true;
    bool greater = std::lexicographical_compare(keys.begin() + static_cast<std::ptrdiff_t>(start[b]),
                                                keys.begin() + static_cast<std::ptrdiff_t>(start[b + 1]),
                                                keys.begin() + static_cast<std::ptrdiff_t>(start[a]),
                                                keys.begin() + static_cast<std::ptrdiff_t>(start[a + 1]));
    return !greater && names[a] < names[b];
  });
  return order;
}

}  // namespace

// StrCmpLogicalW alone decides the order. A sort with it as the comparison makes n log n calls,
// each slow (under Wine 100,000 names take seconds); here a cheap key puts the names nearly in
// order, one call per neighbouring pair checks it, and only the names found out of place are
// sorted with it and put back. Where the key is off the result is the same, only slower.
void sortAsExplorer(std::vector<std::u16string>& names) {
  if (names.size() < 2) return;
  sortAsExplorerFrom(names, nearOrder(names));
}

void sortAsExplorerFrom(std::vector<std::u16string>& names, const std::vector<std::uint32_t>& start) {
  ExplorerLess less;
  std::vector<std::u16string*> kept, misplaced;
  kept.reserve(names.size());
  for (std::uint32_t i : start) {
    std::u16string* name = &names[i];
    if (!kept.empty() && less(name, kept.back())) {
      misplaced.push_back(kept.back());
      kept.pop_back();
      misplaced.push_back(name);
    } else {
      kept.push_back(name);
    }
  }

  std::vector<std::u16string*> sorted;
  if (misplaced.empty()) {
    sorted.swap(kept);
  } else {
    std::sort(misplaced.begin(), misplaced.end(), less);
    sorted.reserve(names.size());
    std::size_t log2 = 1;
    while ((std::size_t{1} << log2) < kept.size()) ++log2;
    if (misplaced.size() * log2 < kept.size()) {
      // Few: each one put in by a binary search, rather than a merge that compares every name.
      auto from = kept.begin();
      for (std::u16string* name : misplaced) {
        auto place = std::upper_bound(from, kept.end(), name, less);
        sorted.insert(sorted.end(), from, place);
        sorted.push_back(name);
        from = place;
      }
      sorted.insert(sorted.end(), from, kept.end());
    } else {
      std::merge(kept.begin(), kept.end(), misplaced.begin(), misplaced.end(), std::back_inserter(sorted), less);
    }
  }
  std::vector<std::u16string> result;
  result.reserve(names.size());
  for (std::u16string* name : sorted) result.push_back(std::move(*name));
  names.swap(result);
}

}  // namespace app
