// Which facts a message the seller reads came with, whatever its wording (app/told.h).
#pragma once

#include <gtest/gtest.h>

#include <cwctype>
#include <string>
#include <vector>

#include "tests/win/driver.h"

namespace told_facts {

// Whether the message names each fact, as the seller reads it.
inline testing::AssertionResult names(const std::wstring& said, const std::vector<std::wstring>& facts) {
  for (const std::wstring& fact : facts)
    if (said.find(fact) == std::wstring::npos)
      return testing::AssertionFailure() << driver::utf8(said) << "\nnames not " << driver::utf8(fact);
  return testing::AssertionSuccess();
}

// Whether the message says the number as a number of its own.
inline testing::AssertionResult counts(const std::wstring& said, std::size_t n) {
  std::wstring run;
  for (wchar_t c : said + L' ') {
    if (std::iswdigit(c)) {
      run += c;
      continue;
    }
    if (run == std::to_wstring(n)) return testing::AssertionSuccess();
    run.clear();
  }
  return testing::AssertionFailure() << driver::utf8(said) << "\nsays not " << n;
}

}  // namespace told_facts
