// Pages the native tests build over, and one rebuild over such a page.
#pragma once

#include <string>
#include <vector>

#include "fake_platform.h"
#include "tests/expected_page.h"
#include "pricelist/program.h"

namespace testing_support {

using pricelist::Answer;

inline const Text folder = "C:\\图片";
inline const Text pagePath = "C:\\图片\\\\报价单.html";  // the folder field's backslash, then the path's
inline const Text done = "在打开的文件夹找到 报价单.html，然后用word打开即可编辑！";
// The copy of an earlier page at the fake platform's time.
inline const Text copyPath = "C:\\图片\\报价单备份\\报价单-20261221-090507.html";

// Rows and pages as the default templates make them, stated independently of those templates.
using expected_page::blankRow;
using expected_page::page;
using expected_page::row;

// One build over the folder holding `names`, with `earlier` the page already there; the
// three-way question gets `answer`, a two-way one the platform's `answer`. Gives the code text
// the build left in the work sheet.
inline Text rebuild(FakePlatform& platform, const std::vector<std::u16string>& names, const Text& earlier,
                    Answer answer) {
  pricelist::Program program{platform};
  platform.folders[folder + "\\*.*"] = names;
  platform.pickerAnswers.push_back(folder);
  platform.files[pagePath] = earlier;
  platform.threeWayAnswer = answer;
  program.build();
  return program.sheet().read(pricelist::Field::codeText);
}

}  // namespace testing_support
