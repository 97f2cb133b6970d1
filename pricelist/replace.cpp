#include "pricelist/replace.h"

#include <algorithm>
#include <bitset>
#include <bit>
#include <cstdint>
#include <functional>

#include "pricelist/text.h"

namespace pricelist {

Text replaceInOrder(std::string_view text, const std::vector<Replacement>& pairs) {
  Text current(text);
  for (const Replacement& pair : pairs) current = replaceAll(current, pair.find, pair.with);
  return current;
}

namespace {

// Knuth-Morris-Pratt matcher of one pattern, to follow it through a text byte by byte.
class Matcher {
 public:
  explicit Matcher(std::string_view pattern) : pattern_(pattern), border_(pattern.size(), 0) {
    for (std::size_t i = 1, k = 0; i < pattern.size(); ++i) {
      while (k > 0 && pattern[i] != pattern[k]) k = border_[k - 1];
      if (pattern[i] == pattern[k]) ++k;
      border_[i] = k;
    }
  }
  // The pattern has no proper prefix that is also a suffix, so two occurrences never overlap.
  bool borderless() const { return pattern_.empty() || border_.back() == 0; }

  struct Run {
    bool found;        // the pattern occurs in the text
    std::size_t tail;  // the longest suffix of the text that is a proper prefix of the pattern
  };
  Run run(std::string_view text) const {
    std::size_t k = 0;
    for (char c : text) {
      while (k > 0 && c != pattern_[k]) k = border_[k - 1];
      if (c == pattern_[k]) ++k;
      if (k == pattern_.size()) return {true, 0};
    }
    return {false, k};
  }

 private:
  std::string_view pattern_;
  std::vector<std::size_t> border_;
};

std::size_t commonPrefix(std::string_view a, std::string_view b) {
  return static_cast<std::size_t>(std::mismatch(a.begin(), a.begin() + std::min(a.size(), b.size()), b.begin()).first -
                                  a.begin());
}

// The find texts in one flat table with open addressing, each by its place in the list of pairs
// that count: it is looked up for stems in the text, so it has to be quick and stay in the cache,
// and a place takes four bytes where the text itself would take sixteen.
class FindTable {
 public:
  static constexpr std::size_t none = static_cast<std::size_t>(-1);
  // Fewer pairs than this have their places in four bytes.
  static constexpr std::size_t most = UINT32_MAX;

  // The find texts are those of `finds`, at the places the table is given.
  FindTable(const std::vector<Replacement>& finds, std::size_t expected)
      : finds_(finds), slots_(std::bit_ceil(expected * 2 + 2), empty) {}

  // False when the find text is there already; else it is the one at `index` from now on.
  bool insert(std::string_view find, std::size_t index) {
    for (std::size_t i = first(find);; i = next(i)) {
      if (slots_[i] == empty) {
        slots_[i] = static_cast<std::uint32_t>(index);
        return true;
      }
      if (finds_[slots_[i]].find == find) return false;
    }
  }
  std::size_t indexOf(std::string_view find) const {
    for (std::size_t i = first(find);; i = next(i)) {
      if (slots_[i] == empty) return none;
      if (finds_[slots_[i]].find == find) return slots_[i];
    }
  }

 private:
  static constexpr std::uint32_t empty = UINT32_MAX;
  std::size_t first(std::string_view find) const { return std::hash<std::string_view>{}(find) & (slots_.size() - 1); }
  std::size_t next(std::size_t i) const { return (i + 1) & (slots_.size() - 1); }

  const std::vector<Replacement>& finds_;
  std::vector<std::uint32_t> slots_;
};

// The pairs that count, and what the checks and the search need to know of their find texts.
// The first pair with a given find text is the one that replaces it; empty ones change nothing.
struct Finds {
  // The lengths the find texts have, each with the bytes they end in: a cheap filter before a
  // look-up in the table. Sorted, shortest first.
  struct Length {
    std::size_t bytes;
    std::bitset<256> lastBytes;
  };

  explicit Finds(const std::vector<Replacement>& pairs) : table(firsts, pairs.size()) {
    for (const Replacement& pair : pairs)
      if (!pair.find.empty() && table.insert(pair.find, firsts.size())) firsts.push_back(pair);
    if (firsts.empty()) return;
    std::string_view front = firsts.front().find;
    std::size_t stemLength = front.size();
    for (const Replacement& pair : firsts) {
      std::string_view find = pair.find;
      stemLength = std::min(stemLength, commonPrefix(front, find));
      longest = std::max(longest, find.size());
      auto same = std::find_if(lengths.begin(), lengths.end(), [&](const Length& l) { return l.bytes == find.size(); });
      if (same == lengths.end()) same = lengths.insert(lengths.end(), Length{find.size(), {}});
      same->lastBytes.set(static_cast<unsigned char>(find.back()));
    }
    std::sort(lengths.begin(), lengths.end(), [](const Length& a, const Length& b) { return a.bytes < b.bytes; });
    stem = front.substr(0, stemLength);
  }

  // The place in `firsts` of the pair whose find text begins `text`; none if none does.
  std::size_t startingAt(std::string_view text) const {
    for (const Length& l : lengths) {
      if (l.bytes > text.size()) break;
      if (l.lastBytes.test(static_cast<unsigned char>(text[l.bytes - 1]))) {
        std::size_t found = table.indexOf(text.substr(0, l.bytes));
        if (found != FindTable::none) return found;
      }
    }
    return FindTable::none;
  }

  std::vector<Replacement> firsts;
  FindTable table;
  std::vector<Length> lengths;
  std::string_view stem;  // the common prefix of all find texts
  std::size_t longest = 0;
};

// Up to this many different lengths of find texts, whether one is the beginning of another is
// looked up in the table for each length; beyond, a sort of the find texts answers it.
constexpr std::size_t lengthsLookedUp = 16;

// No find text is the beginning of another, so at most one matches at any place. Few lengths
// (the usual case: placeholders differ in their number's digits) are looked up; many, sorted.
bool noFindBeginsAnother(const Finds& finds) {
  if (finds.lengths.size() <= lengthsLookedUp) {
    for (const Replacement& pair : finds.firsts)
      for (const Finds::Length& l : finds.lengths)
        if (l.bytes < pair.find.size() && l.lastBytes.test(static_cast<unsigned char>(pair.find[l.bytes - 1])) &&
            finds.table.indexOf(pair.find.substr(0, l.bytes)) != FindTable::none)
          return false;
    return true;
  }
  std::vector<std::string_view> sorted;
  sorted.reserve(finds.firsts.size());
  for (const Replacement& pair : finds.firsts) sorted.push_back(pair.find);
  std::sort(sorted.begin(), sorted.end());
  for (std::size_t i = 1; i < sorted.size(); ++i)
    if (sorted[i].starts_with(sorted[i - 1])) return false;
  return true;
}

// The stem is not in the text and no beginning of it ends the text.
bool clearOfStem(const Matcher& stem, std::string_view text) {
  Matcher::Run run = stem.run(text);
  return !run.found && run.tail == 0;
}

// The stem begins a find text only at its start: not inside it, not running out of its end.
bool stemOnlyStartsFinds(const Finds& finds, const Matcher& stem) {
  for (const Replacement& pair : finds.firsts)
    if (!clearOfStem(stem, pair.find.substr(1))) return false;
  return true;
}

// No replacement holds the stem or ends in its beginning.
bool replacementsClearOfStem(const Finds& finds, const Matcher& stem) {
  for (const Replacement& pair : finds.firsts)
    if (!clearOfStem(stem, pair.with)) return false;
  return true;
}

struct Match {
  std::size_t at, length;
  std::string_view with;
};

// Every occurrence of the stem in the text: a match, or one that no replacement comes near;
// nothing when a replacement would come near one. A build holds its placeholders in the order of
// its pairs, so the pair after the last match is tried first; the table answers for the rest.
std::optional<std::vector<Match>> matchesIn(std::string_view text, const Finds& finds) {
  std::string_view stem = finds.stem;
  std::vector<Match> matches;
  matches.reserve(finds.firsts.size());  // a build's text holds each of its placeholders once
  std::size_t lastUnmatched = std::string_view::npos;
  std::size_t expected = 0;
  for (std::size_t at = text.find(stem); at != std::string_view::npos; at = text.find(stem, at)) {
    std::size_t found = expected < finds.firsts.size() && text.substr(at).starts_with(finds.firsts[expected].find)
                            ? expected
                            : finds.startingAt(text.substr(at));
    if (found == FindTable::none) {
      lastUnmatched = at;
      at += stem.size();
      continue;
    }
    const Replacement& pair = finds.firsts[found];
    expected = found + 1;
    // A replacement this close behind an unmatched stem could complete a find text there.
    if (lastUnmatched != std::string_view::npos && at < lastUnmatched + finds.longest) return std::nullopt;
    matches.push_back({at, pair.find.size(), pair.with});
    at += pair.find.size();
  }
  return matches;
}

// Around each replacement the text stays as it is, and the stem does not appear across its
// edges: what a splice puts together holds no new stem.
bool splicesMakeNoStem(std::string_view text, const std::vector<Match>& matches, std::string_view stem) {
  std::size_t reach = stem.size() - 1;
  Text window;
  for (std::size_t i = 0; i < matches.size(); ++i) {
    const Match& m = matches[i];
    std::size_t end = m.at + m.length;
    std::size_t before = std::min(reach, m.at);
    std::size_t after = std::min(reach, text.size() - end);
    if (i > 0 && matches[i - 1].at + matches[i - 1].length > m.at - before) return false;
    if (i + 1 < matches.size() && matches[i + 1].at < end + after) return false;
    window.assign(text.substr(m.at - before, before)).append(m.with).append(text.substr(end, after));
    if (window.find(stem) != Text::npos) return false;
  }
  return true;
}

Text splice(std::string_view text, const std::vector<Match>& matches) {
  std::size_t size = text.size();
  for (const Match& m : matches) size = size - m.length + m.with.size();
  Text result;
  result.reserve(size);
  std::size_t copied = 0;
  for (const Match& m : matches) {
    result.append(text.substr(copied, m.at - copied)).append(m.with);
    copied = m.at + m.length;
  }
  result.append(text.substr(copied));
  return result;
}

}  // namespace

// Why one pass is exact: every find text begins with their common prefix, the stem. The checks
// make sure that the stem occurs only where the text already holds it, that no occurrence of the
// stem is touched by a replacement except the one a match begins with, and that no match can
// begin anywhere else. Then every pair finds exactly the occurrences it finds in the original
// text, whatever the pairs before it did, and doing them all at once changes nothing.
std::optional<Text> replaceAtOnce(std::string_view text, const std::vector<Replacement>& pairs) {
  if (pairs.size() >= FindTable::most) return std::nullopt;
  Finds finds(pairs);
  if (finds.firsts.empty()) return Text(text);
  if (finds.stem.empty()) return std::nullopt;
  Matcher stem(finds.stem);
  if (!stem.borderless() || !noFindBeginsAnother(finds) || !stemOnlyStartsFinds(finds, stem) ||
      !replacementsClearOfStem(finds, stem))
    return std::nullopt;
  std::optional<std::vector<Match>> matches = matchesIn(text, finds);
  if (!matches || !splicesMakeNoStem(text, *matches, finds.stem)) return std::nullopt;
  return splice(text, *matches);
}

Text replacePairs(std::string_view text, const std::vector<Replacement>& pairs) {
  if (std::optional<Text> fast = replaceAtOnce(text, pairs)) return std::move(*fast);
  return replaceInOrder(text, pairs);
}

}  // namespace pricelist
