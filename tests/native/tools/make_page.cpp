// Builds the page for a real folder of this machine, through the same commands the program runs,
// so the page can be looked at in a browser and a word processor. Usage: make_page FOLDER
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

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

struct LocalPlatform : testing_support::GbkPlatform {
  Text folder;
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
  pricelist::WriteFailure writeFile(const Text& path, const Text& bytes) override {
    std::ofstream out(local(path), std::ios::binary);
    out << bytes;
    return out ? pricelist::WriteFailure::none : pricelist::WriteFailure::other;
  }
  void message(const Text& text) override { std::cout << testing_support::convert(text, "GBK", "UTF-8") << "\n"; }
  bool ask(const Text&) override { return true; }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_page FOLDER\n";
    return 2;
  }
  LocalPlatform platform;
  platform.folder = testing_support::convert(argv[1], "UTF-8", "GBK");
  pricelist::Program program(platform);
  program.build();
  return 0;
}
