// A platform for tests that answers every call by doing nothing: no files, no folder chosen, No
// to every question, writes that succeed and keep nothing. A test overrides what it looks at.
#pragma once

#include "pricelist/platform.h"

namespace testing_support {

struct QuietPlatform : pricelist::Platform {
  std::vector<std::u16string> listFiles(const pricelist::Text&, unsigned) override { return {}; }
  std::optional<pricelist::Text> pickFolder(const pricelist::Text&, const pricelist::Text&) override {
    return std::nullopt;
  }
  void focus(pricelist::Field) override {}
  bool folderExists(const pricelist::Text&) override { return false; }
  pricelist::FileContent readFile(const pricelist::Text&) override { return {}; }
  pricelist::Written writeFile(const pricelist::Text&, const pricelist::Text&, const pricelist::FileContent&) override {
    return {};
  }
  pricelist::Created createFile(const pricelist::Text&, const pricelist::Text&) override {
    return pricelist::Created::made;
  }
  pricelist::FolderMade makeFolder(const pricelist::Text&) override { return pricelist::FolderMade::existed; }
  pricelist::LocalTime localTime() override { return {2026, 12, 21, 9, 5, 7}; }
  pricelist::Created renameFile(const pricelist::Text&, const pricelist::Text&) override { return pricelist::Created::made; }
  void pause(unsigned) override {}
  void discardDisplaced(const pricelist::Text&) override {}
  void discardFolder(const pricelist::Text&) override {}
  void message(const pricelist::Text&) override {}
  bool ask(const pricelist::Text&) override { return false; }
  bool askOkCancel(const pricelist::Text&) override { return false; }
  pricelist::Answer askYesNoCancel(const pricelist::Text&) override { return pricelist::Answer::cancel; }
  bool openFolder(const pricelist::Text&) override { return true; }
  bool setClipboard(const pricelist::Text&) override { return true; }
};

}  // namespace testing_support
