// A scripted platform for the native tests: folders are lists of names, files are bytes in memory.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "gbk_posix.h"
#include "pricelist/platform.h"

namespace testing_support {

using pricelist::Text;

struct FakePlatform : GbkPlatform {
  // Folder listings by search pattern, in the order the platform yields them.
  std::map<Text, std::vector<std::u16string>> folders;
  std::vector<std::pair<Text, unsigned>> searches;
  std::vector<Text> pickerAnswers;  // an empty answer stands for a cancelled dialog
  std::map<Text, Text> files;
  std::set<Text> unreadable;  // there, but held open without read sharing
  pricelist::WriteFailure failWith = pricelist::WriteFailure::none;
  std::vector<Text> writes;
  bool answer = false;
  pricelist::Answer threeWayAnswer = pricelist::Answer::cancel;
  std::vector<Text> questions;
  std::vector<Text> threeWayQuestions;
  std::vector<Text> foldersMade;
  bool copyFails = false;
  pricelist::LocalTime now{2026, 12, 21, 9, 5, 7};
  std::vector<Text> messages;
  std::vector<pricelist::Field> focused;
  std::vector<Text> startFolders;  // where each folder dialog was asked to open
  std::vector<Text> opened;
  std::vector<Text> clipboard;

  std::vector<std::u16string> listFiles(const Text& pattern, unsigned filter) override {
    searches.emplace_back(pattern, filter);
    auto it = folders.find(pattern);
    return it == folders.end() ? std::vector<std::u16string>{} : it->second;
  }
  std::optional<Text> pickFolder(const Text&, const Text& startFolder) override {
    startFolders.push_back(startFolder);
    if (pickerAnswers.empty()) return std::nullopt;
    Text answerText = pickerAnswers.front();
    pickerAnswers.erase(pickerAnswers.begin());
    if (answerText.empty()) return std::nullopt;
    return answerText;
  }
  bool folderExists(const Text& path) override {
    for (const auto& [pattern, names] : folders)
      if (pattern.starts_with(path)) return true;
    return false;
  }
  pricelist::FileContent readFile(const Text& path) override {
    using State = pricelist::FileContent::State;
    if (unreadable.contains(path)) return {State::unreadable, {}};
    auto it = files.find(path);
    if (it == files.end()) return {State::missing, {}};
    return {State::read, it->second};
  }
  pricelist::WriteFailure writeFile(const Text& path, const Text& bytes) override {
    writes.push_back(path);
    if (failWith == pricelist::WriteFailure::none) files[path] = bytes;
    return failWith;
  }
  void focus(pricelist::Field f) override { focused.push_back(f); }
  pricelist::Created createFile(const Text& path, const Text& bytes) override {
    if (copyFails) return pricelist::Created::failed;
    if (files.count(path)) return pricelist::Created::exists;
    files[path] = bytes;
    return pricelist::Created::made;
  }
  void discardCopy(const Text& path) override { files.erase(path); }
  bool makeFolder(const Text& path) override {
    foldersMade.push_back(path);
    return !copyFails;
  }
  pricelist::LocalTime localTime() override { return now; }
  pricelist::Answer askYesNoCancel(const Text& text) override {
    threeWayQuestions.push_back(text);
    return threeWayAnswer;
  }
  void message(const Text& text) override { messages.push_back(text); }
  bool ask(const Text& text) override {
    questions.push_back(text);
    return answer;
  }
  void openFolder(const Text& path) override { opened.push_back(path); }
  void setClipboard(const Text& text) override { clipboard.push_back(text); }
};

}  // namespace testing_support
