// A scripted platform for the native tests: folders are lists of names, files are bytes in memory.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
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
  std::vector<Text> piecesRead;  // the file of each piece read
  std::size_t pieceReadings = 0;  // the calls that read them
  std::set<Text> unreadable;  // there, but held open without read sharing
  pricelist::WriteFailure failWith = pricelist::WriteFailure::none;
  std::vector<Text> writes;
  bool answer = false;
  pricelist::Answer threeWayAnswer = pricelist::Answer::cancel;
  std::vector<Text> questions;
  std::vector<Text> threeWayQuestions;
  std::vector<Text> foldersMade;
  bool copyFails = false;
  // What making the kept pages' folder gives; by default, made unless a file lies in it.
  std::optional<pricelist::FolderMade> keptFolder;
  std::vector<Text> foldersDiscarded;
  std::function<void()> whileAsked;     // what happens while a question about the page is open
  std::function<void()> beforeReplace;  // what happens between the copy and the replace
  bool openFails = false, clipboardHeld = false;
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
  // The files' bytes, read in pieces, handed over last first as a platform reading them side by
  // side may.
  void readPieces(const Text& folder, const std::vector<pricelist::PieceOfFile>& pieces,
                  const std::function<void(std::size_t, std::string_view)>& take) override {
    ++pieceReadings;
    for (std::size_t i = pieces.size(); i-- > 0;) {
      const pricelist::PieceOfFile& piece = pieces[i];
      bool lossless = false;
      Text path = folder + toGbk(piece.name, lossless);
      piecesRead.push_back(path);
      auto it = files.find(path);
      bool there = it != files.end() && !unreadable.contains(path) && piece.offset < it->second.size();
      take(i, there ? std::string_view(it->second).substr(piece.offset, piece.size) : std::string_view());
    }
  }
  // What the replace takes off the page's name is set aside under this ending when it is not
  // what was read, or empty, as the careful write leaves it.
  static constexpr std::string_view displacedEnding = ".9-1-1.tmp";
  std::function<void()> inTheReplace;  // what happens after the last check, before the replace
  pricelist::Written writeFile(const Text& path, const Text& bytes, const pricelist::FileContent& read) override {
    writes.push_back(path);
    if (beforeReplace) beforeReplace();
    if (failWith != pricelist::WriteFailure::none) return {failWith, {}};
    if (readFile(path) != read) return {pricelist::WriteFailure::changedMeanwhile, {}};
    pricelist::Written written;
    if (inTheReplace) std::exchange(inTheReplace, nullptr)();
    if (auto there = files.find(path); there != files.end() && (readFile(path) != read || read.bytes.empty())) {
      written.displaced = path + Text(displacedEnding);
      files[written.displaced] = there->second;
    }
    files[path] = bytes;
    return written;
  }
  std::vector<std::pair<Text, Text>> renames;
  pricelist::Created renameFile(const Text& from, const Text& to) override {
    renames.emplace_back(from, to);
    if (files.count(to)) return pricelist::Created::exists;
    auto it = files.find(from);
    if (it == files.end() || copyFails) return pricelist::Created::failed;
    files[to] = std::move(it->second);
    files.erase(it);
    return pricelist::Created::made;
  }
  void discardDisplaced(const Text& path) override { files.erase(path); }
  std::vector<unsigned> pauses;
  void pause(unsigned milliseconds) override {
    pauses.push_back(milliseconds);
    if (whilePaused) std::exchange(whilePaused, nullptr)();
  }
  std::function<void()> whilePaused;
  void focus(pricelist::Field f) override { focused.push_back(f); }
  pricelist::Created createFile(const Text& path, const Text& bytes) override {
    if (copyFails) return pricelist::Created::failed;
    if (files.count(path)) return pricelist::Created::exists;
    files[path] = bytes;
    return pricelist::Created::made;
  }
  void discardFolder(const Text& path) override { foldersDiscarded.push_back(path); }
  pricelist::FolderMade makeFolder(const Text& path) override {
    foldersMade.push_back(path);
    if (copyFails) return pricelist::FolderMade::failed;
    if (keptFolder) return *keptFolder;
    for (const auto& [file, bytes] : files)
      if (file.starts_with(path + "\\")) return pricelist::FolderMade::existed;
    return pricelist::FolderMade::made;
  }
  pricelist::LocalTime localTime() override { return now; }
  pricelist::Answer askYesNoCancel(const Text& text) override {
    threeWayQuestions.push_back(text);
    pricelist::Answer given = threeWayAnswer;  // what the user chose, whatever happens meanwhile
    if (whileAsked) whileAsked();
    return given;
  }
  void message(const Text& text) override { messages.push_back(text); }
  bool ask(const Text& text) override {
    questions.push_back(text);
    return answer;
  }
  bool askOkCancel(const Text& text) override {
    if (whileAsked) whileAsked();
    return ask(text);
  }
  bool openFolder(const Text& path) override {
    opened.push_back(path);
    return !openFails;
  }
  bool setClipboard(const Text& text) override {
    if (clipboardHeld) return false;
    clipboard.push_back(text);
    return true;
  }
};

}  // namespace testing_support
