#include "pricelist/earlier/kept_copy.h"

#include <cstdio>
#include <string>
#include <utility>

namespace pricelist {
namespace {

// The newest copy in the kept pages' folder, when it holds exactly these bytes. Copies are named
// by their time, and a second one of the same second by its number after it.
std::optional<Text> newestCopyHolding(Platform& platform, const Text& pictureFolder, const Text& bytes) {
  Text folder = pictureFolder + Text(keptPagesFolder) + "\\";
  std::optional<std::pair<std::u16string, unsigned long>> newest;
  std::u16string newestName;
  for (const std::u16string& name : platform.listFiles(folder + "报价单-*.html", listedAttributes)) {
    constexpr std::u16string_view begin = u"报价单-", end = u".html";
    if (name.size() < begin.size() + 15 + end.size() || !name.starts_with(begin) || !name.ends_with(end)) continue;
    std::u16string stamp = name.substr(begin.size(), 15);
    std::u16string_view rest = std::u16string_view(name).substr(begin.size() + 15);
    rest.remove_suffix(end.size());
    unsigned long n = 1;
    if (!rest.empty()) {
      if (rest[0] != u'-' || rest.size() < 2 || rest.size() > 4) continue;
      n = 0;
      for (char16_t c : rest.substr(1)) {
        if (c < u'0' || c > u'9') n = 100000;
        n = n * 10 + (c - u'0');
      }
      if (n > 1000) continue;
    }
    if (!newest || std::pair(stamp, n) > *newest) {
      newest = std::pair(stamp, n);
      newestName = name;
    }
  }
  if (!newest) return std::nullopt;
  bool lossless = false;
  Text path = folder + platform.toGbk(newestName, lossless);
  FileContent copy = platform.readFile(path);
  if (copy.state != FileContent::State::read || copy.bytes != bytes) return std::nullopt;
  return path;
}

// A name in `folder` that says when ("报价单-20261221-142218.html", then "…-2.html" and on),
// given by `make` to a new file: the first it could make, or nothing.
template <class Make>
std::optional<Text> newCopy(Platform& platform, const Text& folder, Make make) {
  LocalTime t = platform.localTime();
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  for (std::size_t n = 1; n <= 100; ++n) {
    Text path = folder + "\\报价单-" + stamp;
    if (n > 1) path.append("-").append(decimal(n));
    path += ".html";
    Created created = make(path);
    if (created == Created::made) return path;
    if (created == Created::failed) break;
  }
  return std::nullopt;
}

}  // namespace

KeptCopy keepCopy(Platform& platform, const Text& pictureFolder, const Text& bytes) {
  Text folder = pictureFolder + Text(keptPagesFolder);
  KeptCopy kept{std::nullopt, platform.makeFolder(folder)};
  if (kept.folder != FolderMade::made && kept.folder != FolderMade::existed) return kept;
  if (kept.folder == FolderMade::existed) {
    kept.path = newestCopyHolding(platform, pictureFolder, bytes);
    kept.already = kept.path.has_value();
    if (kept.already) return kept;
  }
  kept.path = newCopy(platform, folder, [&](const Text& path) { return platform.createFile(path, bytes); });
  if (!kept.path && kept.folder == FolderMade::made) platform.discardFolder(folder);
  return kept;
}

std::optional<Text> keepAsCopy(Platform& platform, const Text& pictureFolder, const Text& path) {
  auto moveInto = [&](const Text& folder) {
    return newCopy(platform, folder, [&](const Text& to) { return platform.renameFile(path, to); });
  };
  Text folder = pictureFolder + Text(keptPagesFolder);
  FolderMade made = platform.makeFolder(folder);
  std::optional<Text> kept;
  if (made == FolderMade::made || made == FolderMade::existed) kept = moveInto(folder);
  if (!kept) {
    Text pictures = pictureFolder;
    if (pictures.ends_with("\\")) pictures.pop_back();
    kept = moveInto(pictures);
  }
  return kept;
}

}  // namespace pricelist
