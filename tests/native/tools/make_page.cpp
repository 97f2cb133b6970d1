// Builds the page for a real folder of this machine, through the same commands the program runs,
// so the page can be looked at in a browser and a word processor, and a page a word processor
// saved can be built over again.
// Usage: make_page FOLDER [keep|fresh|leave [WIDTH]]   (the answer when the earlier page was changed;
// the picture width typed in before the build)
#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "../gbk_posix.h"
#include "pricelist/program.h"

namespace {

using pricelist::Text;
namespace fs = std::filesystem;

// Program paths are GBK with backslashes; this machine's are UTF-8 with slashes.
fs::path local(const Text& gbk) {
  std::string utf8 = testing_support::convert(gbk, "GBK", "UTF-8");
  std::replace(utf8.begin(), utf8.end(), '\\', '/');
  return fs::path(utf8);
}

std::string utf8(const Text& gbk) { return testing_support::convert(gbk, "GBK", "UTF-8"); }

struct LocalPlatform : testing_support::GbkPlatform {
  Text folder;
  pricelist::Answer answer = pricelist::Answer::yes;
  std::vector<std::u16string> listFiles(const Text& pattern, unsigned) override {
    std::vector<std::u16string> names;
    fs::path dir = local(pattern.substr(0, pattern.size() - 3));
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(dir, error))
      if (entry.is_regular_file()) names.push_back(entry.path().filename().u16string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::optional<Text> pickFolder(const Text&, const Text&) override { return folder; }
  bool folderExists(const Text& path) override { return fs::is_directory(local(path)); }
  pricelist::FileContent readFile(const Text& path) override {
    std::ifstream in(local(path), std::ios::binary);
    if (!in) return {};
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return {pricelist::FileContent::State::read, bytes.str()};
  }
  void readPieces(const Text& folder, const std::vector<pricelist::PieceOfFile>& pieces,
                  const std::function<void(std::size_t, std::string_view)>& take) override {
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      const pricelist::PieceOfFile& piece = pieces[i];
      std::ifstream in(local(folder) / fs::path(std::u16string(piece.name)), std::ios::binary);
      in.seekg(static_cast<std::streamoff>(piece.offset));
      Text bytes(piece.size, '\0');
      in.read(bytes.data(), static_cast<std::streamsize>(piece.size));
      bytes.resize(in ? piece.size : static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
      take(i, bytes);
    }
  }
  pricelist::Written writeFile(const Text& path, const Text& bytes, const pricelist::FileContent&) override {
    std::ofstream out(local(path), std::ios::binary);
    out << bytes;
    return {out ? pricelist::WriteFailure::none : pricelist::WriteFailure::other, {}};
  }
  pricelist::Created createFile(const Text& path, const Text& bytes) override {
    if (fs::exists(local(path))) return pricelist::Created::exists;
    return writeFile(path, bytes, {}).failure == pricelist::WriteFailure::none ? pricelist::Created::made
                                                                              : pricelist::Created::failed;
  }
  void discardDisplaced(const Text& path) override {
    std::error_code error;
    fs::remove(local(path), error);
  }
  pricelist::Created renameFile(const Text& from, const Text& to) override {
    if (fs::exists(local(to))) return pricelist::Created::exists;
    std::error_code error;
    fs::rename(local(from), local(to), error);
    return error ? pricelist::Created::failed : pricelist::Created::made;
  }
  pricelist::FolderMade makeFolder(const Text& path) override {
    std::error_code error;
    bool made = fs::create_directory(local(path), error);
    if (fs::is_directory(local(path))) return made ? pricelist::FolderMade::made : pricelist::FolderMade::existed;
    return pricelist::FolderMade::failed;
  }
  pricelist::LocalTime localTime() override {
    std::time_t now = std::time(nullptr);
    std::tm t = *std::localtime(&now);
    return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
  }
  void message(const Text& text) override { std::cout << "message: " << utf8(text) << "\n"; }
  bool ask(const Text& text) override {
    std::cout << "question: " << utf8(text) << "\n";
    return answer != pricelist::Answer::cancel;
  }
  bool askOkCancel(const Text& text) override { return ask(text); }
  pricelist::Answer askYesNoCancel(const Text& text) override {
    std::cout << "three-way question: " << utf8(text) << "\n";
    return answer;
  }
};

}  // namespace

int main(int argc, char** argv) {
  std::string answer = argc >= 3 ? argv[2] : "keep";
  if (argc < 2 || argc > 4 || (answer != "keep" && answer != "fresh" && answer != "leave")) {
    std::cerr << "usage: make_page FOLDER [keep|fresh|leave [WIDTH]]\n";
    return 2;
  }
  LocalPlatform platform;
  platform.folder = testing_support::convert(argv[1], "UTF-8", "GBK");
  platform.answer = answer == "keep" ? pricelist::Answer::yes : answer == "fresh" ? pricelist::Answer::no
                                                                                 : pricelist::Answer::cancel;
  pricelist::Program program(platform);
  if (argc == 4) program.sheet().write(pricelist::Field::imageWidth, argv[3]);
  program.build();
  return 0;
}
