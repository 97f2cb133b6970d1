#include "app/explorer_order.h"

#include <windows.h>
#include <shlwapi.h>

#include <algorithm>
#include <compare>
#include <cstdint>
#include <iterator>
#include <span>

namespace app {
namespace {

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

template <class String>
bool logicalLess(const String& a, const String& b) {
  int order = StrCmpLogicalW(reinterpret_cast<const wchar_t*>(a.c_str()), reinterpret_cast<const wchar_t*>(b.c_str()));
  return order != 0 ? order < 0 : a < b;
}

// Every UTF-16 code unit's rank under ChrCmpIW, the comparison StrCmpLogicalW makes of single
// characters, among the characters the names hold (digits aside). One call per distinct one.
std::vector<std::uint32_t> characterRanks(const std::vector<std::u16string>& names) {
  constexpr std::size_t codeUnits = 65536;
  std::vector<char16_t> characters;
  std::vector<bool> seen(codeUnits, false);
  for (const std::u16string& name : names)
    for (char16_t c : name)
      if (!isDigit(c) && !seen[c]) {
        seen[c] = true;
        characters.push_back(c);
      }
  std::sort(characters.begin(), characters.end(), [](char16_t a, char16_t b) { return ChrCmpIW(a, b) < 0; });
  std::vector<std::uint32_t> rank(codeUnits, 0);
  for (std::size_t i = 0, r = 0; i < characters.size(); ++i) {
    if (i > 0 && ChrCmpIW(characters[i - 1], characters[i]) < 0) ++r;
    rank[characters[i]] = static_cast<std::uint32_t>(r);
  }
  return rank;
}

// Some StrCmpLogicalW read a digit run into a 32-bit int, so long runs wrap (Wine's does).
bool digitRunsWrap() { return StrCmpLogicalW(L"4294967296", L"1") < 0; }

// A digit run's value as such a StrCmpLogicalW compares it: its low 32 bits as a signed int,
// moved up by 2^31 so that the unsigned order of keys is the order of the ints.
std::uint64_t wrappedLikeAnInt(std::uint64_t value) {
  auto asInt = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
  return static_cast<std::uint64_t>(std::int64_t{asInt} + 0x80000000LL);
}

// The names' keys, one after another in one array: a character as 1 + its rank, a digit run as
// 0 and its value's two halves, so that a run comes before any character as StrCmpLogicalW has it.
class NameKeys {
 public:
  NameKeys(const std::vector<std::u16string>& names, const std::vector<std::uint32_t>& rank, bool wraps)
      : start_(names.size() + 1) {
    keys_.reserve(names.size() * unitsPerName);
    for (std::size_t i = 0; i < names.size(); ++i) {
      start_[i] = keys_.size();
      const std::u16string& s = names[i];
      for (std::size_t p = 0; p < s.size();) {
        if (!isDigit(s[p])) {
          keys_.push_back(1 + rank[s[p++]]);
          continue;
        }
        std::uint64_t value = 0;
        bool huge = false;
        for (; p < s.size() && isDigit(s[p]); ++p) {
          huge = huge || value > (UINT64_MAX - 9) / 10;
          value = value * 10 + static_cast<std::uint64_t>(s[p] - u'0');
        }
        if (wraps)
          value = wrappedLikeAnInt(value);
        else if (huge)
          value = UINT64_MAX;
        keys_.insert(keys_.end(), {0u, static_cast<std::uint32_t>(value >> 32), static_cast<std::uint32_t>(value)});
      }
    }
    start_[names.size()] = keys_.size();
  }

  std::span<const std::uint32_t> of(std::size_t name) const {
    return std::span<const std::uint32_t>(keys_).subspan(start_[name], start_[name + 1] - start_[name]);
  }

 private:
  // Room for a usual name's key at the start, so that the array is seldom moved.
  static constexpr std::size_t unitsPerName = 24;

  std::vector<std::uint32_t> keys_;
  std::vector<std::size_t> start_;
};

// A key per name that puts the names nearly in StrCmpLogicalW's order at the price of one call
// per distinct character: digit runs as numbers, every other character by its rank.
std::vector<std::uint32_t> nearOrder(const std::vector<std::u16string>& names) {
  NameKeys keys(names, characterRanks(names), digitRunsWrap());
  std::vector<std::uint32_t> order(names.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint32_t>(i);
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    std::span<const std::uint32_t> ka = keys.of(a), kb = keys.of(b);
    auto key = std::lexicographical_compare_three_way(ka.begin(), ka.end(), kb.begin(), kb.end());
    return key != 0 ? key < 0 : names[a] < names[b];
  });
  return order;
}

// A character that no StrCmpLogicalW takes for part of a number beside a digit: ASCII other than
// a digit and the '.' and ',' a number might be read across, or a Chinese character. Digits of
// other scripts (full-width ones among them) count as digits in some versions.
bool standsApartFromNumbers(char16_t c) {
  return (c < 0x80 && !isDigit(c) && c != u'.' && c != u',') || (c >= 0x4E00 && c <= 0x9FFF);
}

// Whether a run of digits ends at `end` of `s`: nothing follows, or something no number goes on
// into ("1.jpg": a dot that no digit follows).
bool endsANumber(const std::u16string& s, std::size_t end) {
  if (end == s.size() || standsApartFromNumbers(s[end])) return true;
  return (s[end] == u'.' || s[end] == u',') && (end + 1 == s.size() || standsApartFromNumbers(s[end + 1]));
}

// Whether StrCmpLogicalW puts `a` before `b`, told from the names alone where every version of it
// must agree: the names are the same up to a run of digits in each, which stands apart from what
// is around it and is no longer than an int holds, and the first run's value is the smaller. Runs
// of one length, or without leading zeros, are in the order of their values however the digits
// next to them are read. A false answer says nothing: the call decides.
bool surelyBefore(const std::u16string& a, const std::u16string& b) {
  constexpr std::size_t longestRun = 9;
  auto start = static_cast<std::size_t>(std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin());
  while (start > 0 && isDigit(a[start - 1])) --start;
  if (start > 0 && !standsApartFromNumbers(a[start - 1])) return false;
  std::size_t endA = start, endB = start;
  std::uint32_t valueA = 0, valueB = 0;
  for (; endA < a.size() && isDigit(a[endA]) && endA - start < longestRun; ++endA) valueA = valueA * 10 + (a[endA] - u'0');
  for (; endB < b.size() && isDigit(b[endB]) && endB - start < longestRun; ++endB) valueB = valueB * 10 + (b[endB] - u'0');
  if (endA == start || endB == start || !endsANumber(a, endA) || !endsANumber(b, endB)) return false;
  bool sameLength = endA == endB, noLeadingZero = a[start] != u'0' && b[start] != u'0';
  return valueA < valueB && (sameLength || noLeadingZero);
}

}  // namespace

// StrCmpLogicalW alone decides the order. A sort with it as the comparison makes n log n calls,
// each slow (under Wine 100,000 names take seconds); here a cheap key puts the names nearly in
// order, one call per neighbouring pair checks it (unless the names themselves say how it comes
// out), and only the names found out of place are sorted with it and put back. Where the key is
// off the result is the same, only slower.
bool ExplorerLess::operator()(const std::wstring& a, const std::wstring& b) const { return logicalLess(a, b); }
bool ExplorerLess::operator()(const std::u16string& a, const std::u16string& b) const { return logicalLess(a, b); }

void sortAsExplorer(std::vector<std::u16string>& names) {
  if (names.size() < 2) return;
  sortAsExplorerFrom(names, nearOrder(names));
}

void sortAsExplorerFrom(std::vector<std::u16string>& names, const std::vector<std::uint32_t>& start) {
  auto less = [](const std::u16string* a, const std::u16string* b) { return logicalLess(*a, *b); };
  std::vector<std::u16string*> kept, misplaced;
  kept.reserve(names.size());
  for (std::uint32_t i : start) {
    std::u16string* name = &names[i];
    if (!kept.empty() && !surelyBefore(*kept.back(), *name) && less(name, kept.back())) {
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
