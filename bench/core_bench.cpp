// The build over large folders against its floor: a direct one-pass program that reads the same
// listing, makes each row with its file's name at once and writes the same page.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>

#include "pricelist/earlier/earlier_page.h"
#include "pricelist/earlier/keep.h"
#include "pricelist/names.h"
#include "pricelist/page.h"
#include "pricelist/program.h"
#include "pricelist/replace.h"
#include "pricelist/text.h"
#include "tests/native/gbk_posix.h"

// Heap in use and its peak, to compare a build's memory with the size of its page.
namespace {
std::atomic<std::size_t> heapNow{0}, heapPeak{0};
}
void* operator new(std::size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  std::size_t now = heapNow += malloc_usable_size(p);
  for (std::size_t peak = heapPeak; now > peak && !heapPeak.compare_exchange_weak(peak, now);) {
  }
  return p;
}
void operator delete(void* p) noexcept {
  if (!p) return;
  heapNow -= malloc_usable_size(p);
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

using pricelist::Text;

std::vector<std::u16string> realisticNames(std::size_t n) {
  std::vector<std::u16string> names;
  names.reserve(n);
  for (std::size_t i = 1; i <= n; ++i) {
    std::u16string number;
    for (char c : std::to_string(i)) number += static_cast<char16_t>(c);
    switch (i % 4) {
      case 0: names.push_back(u"IMG_2024" + number + u".jpg"); break;
      case 1: names.push_back(u"产品图片" + number + u".png"); break;
      case 2: names.push_back(u"DSC " + number + u" (1).JPG"); break;
      default: names.push_back(u"夏季新款 连衣裙-" + number + u".jpeg"); break;
    }
  }
  return names;
}

// An in-memory folder: the listing is ready, GBK conversion is the machine's, the page is kept.
struct MemoryPlatform : testing_support::GbkPlatform {
  std::vector<std::u16string> names;
  Text written;
  // The pictures; the folder of kept pages holds no copy yet.
  std::vector<std::u16string> listFiles(const Text& pattern, unsigned) override {
    if (pattern.find(pricelist::keptPagesFolder) != Text::npos) return {};
    return names;
  }
  std::optional<Text> pickFolder(const Text&, const Text&) override { return Text("C:\\店铺图片"); }
  bool folderExists(const Text&) override { return true; }
  pricelist::Written writeFile(const Text&, const Text& bytes, const pricelist::FileContent&) override {
    written = bytes;
    return {};
  }
};

// Forgets the page of the run before and counts the heap's peak afresh from here; the heap in use.
std::size_t startRun(MemoryPlatform& platform) {
  platform.written.clear();
  platform.written.shrink_to_fit();
  heapPeak = heapNow.load();
  return heapNow;
}

void report(benchmark::State& state, std::size_t pageSize, std::size_t heapBefore) {
  state.counters["page_MB"] = double(pageSize) / 1e6;
  state.counters["peak_MB"] = double(heapPeak - heapBefore) / 1e6;
  state.counters["peak/page"] = double(heapPeak - heapBefore) / double(pageSize);
}

// Builds timed, each by a program of its own, and the heap each takes at its peak.
void timeBuilds(benchmark::State& state, MemoryPlatform& platform) {
  std::size_t before = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto program = std::make_unique<pricelist::Program>(platform);
    before = startRun(platform);
    state.ResumeTiming();
    program->build();
    state.PauseTiming();
    program.reset();
    state.ResumeTiming();
  }
  report(state, platform.written.size(), before);
}

void coreBuild(benchmark::State& state) {
  MemoryPlatform platform;
  platform.names = realisticNames(static_cast<std::size_t>(state.range(0)));
  timeBuilds(state, platform);
}

void floorBuild(benchmark::State& state) {
  MemoryPlatform platform;
  platform.names = realisticNames(static_cast<std::size_t>(state.range(0)));
  pricelist::WorkSheet templates;
  std::size_t before = 0;
  for (auto _ : state) {
    state.PauseTiming();
    before = startRun(platform);
    state.ResumeTiming();
    std::string_view rowHead = templates.read(pricelist::Field::rowHeadTemplate);
    rowHead.remove_suffix(pricelist::placeholderStem.size());
    Text page = templates.read(pricelist::Field::headerTemplate);
    for (const std::u16string& name : platform.listFiles("C:\\店铺图片\\\\*.*", pricelist::listedAttributes)) {
      page.append(rowHead).append(pricelist::sourceForm(name, platform));
      page.append(templates.read(pricelist::Field::widthAttributeText)).append("100");
      page.append(templates.read(pricelist::Field::rowTailTemplate));
    }
    page.append(templates.read(pricelist::Field::footerTemplate));
    platform.writeFile("C:\\店铺图片\\\\报价单.html", page, {});
  }
  report(state, platform.written.size(), before);
}

// The one pass of replacements alone, on the page of placeholders a build makes and with its
// pairs: where a change to the one-pass way shows without the rest of the build around it.
void onePassReplacement(benchmark::State& state) {
  MemoryPlatform platform;
  std::vector<std::u16string> names = realisticNames(static_cast<std::size_t>(state.range(0)));
  pricelist::WorkSheet templates;
  Text page = templates.read(pricelist::Field::headerTemplate);
  std::vector<Text> finds, sources;
  for (std::size_t k = 1; k <= names.size(); ++k) {
    finds.push_back(Text(pricelist::placeholderStem) + std::to_string(k) + "_");
    sources.push_back(pricelist::sourceForm(names[k - 1], platform));
    page.append(templates.read(pricelist::Field::rowHeadTemplate)).append(std::to_string(k)).append("_");
    page.append(templates.read(pricelist::Field::widthAttributeText)).append("100");
    page.append(templates.read(pricelist::Field::rowTailTemplate));
  }
  page.append(templates.read(pricelist::Field::footerTemplate));
  std::vector<pricelist::Replacement> pairs;
  for (std::size_t i = 0; i < finds.size(); ++i) pairs.push_back({finds[i], sources[i]});
  for (auto _ : state) {
    std::optional<Text> replaced = pricelist::replaceAtOnce(page, pairs);
    if (!replaced) state.SkipWithError("the one-pass way declined a build's page");
    benchmark::DoNotOptimize(replaced);
  }
}

// A rebuild over the page of the same folder with every name and price filled in, keeping them:
// reading the earlier page, matching its rows and carrying their texts come on top of a build.
struct FilledPagePlatform : MemoryPlatform {
  Text earlier;
  pricelist::FileContent readFile(const Text&) override { return {pricelist::FileContent::State::read, earlier}; }
  pricelist::Answer askYesNoCancel(const Text&) override { return pricelist::Answer::yes; }
};

// The GBK bytes of a text, as the page holds it.
Text gbk(FilledPagePlatform& platform, std::u16string_view text) {
  bool lossless = false;
  return platform.toGbk(text, lossless);
}

// How the names and prices are written into the page.
enum class Filled {
  byWordProcessor,  // in paragraphs, spans and fonts, as Word saves a page
  byProgram,        // as this program writes the texts it keeps: a page it wrote over itself
};

// The page a build of these names writes, with every name and price filled in, in the page's own
// character set.
Text filledPage(FilledPagePlatform& platform, Filled how = Filled::byWordProcessor) {
  pricelist::Program first(platform);
  first.build();
  const Text blank = "<td>&nbsp;</td>";
  const Text& page = platform.written;
  const Text font = gbk(platform, u"宋体"), yuan = gbk(platform, u"元"), name = gbk(platform, u"夏季新款 连衣裙"),
             number = gbk(platform, u"第 "), th = gbk(platform, u" 号");
  Text filled;
  std::size_t n = 0, at = 0;
  for (std::size_t found = page.find(blank); found != Text::npos; found = page.find(blank, at)) {
    filled.append(page, at, found - at);
    if (how == Filled::byProgram)
      filled += n++ % 2 ? "<td>" + std::to_string(10 + n % 990) + ".50" + yuan + "</td>"
                        : "<td>" + name + "<br />" + number + std::to_string(n) + th + "</td>";
    else
      filled += n++ % 2 ? "<td><font face=\"" + font + "\">" + std::to_string(n) + yuan + "</font></td>"
                        : "<td><p><span>" + name + "</span></p><p>" + number + std::to_string(n) + th + "</p></td>";
    at = found + blank.size();
  }
  return filled.append(page, at);
}

void keepBuild(benchmark::State& state, Filled how) {
  FilledPagePlatform platform;
  platform.names = realisticNames(static_cast<std::size_t>(state.range(0)));
  platform.earlier = filledPage(platform, how);
  timeBuilds(state, platform);
  if (platform.written.find(gbk(platform, u"夏季新款 连衣裙<br />第 1 号")) == Text::npos) state.SkipWithError("nothing was kept");
}

// The same names and prices in the page as LibreOffice Writer saves it: UTF-8, a style in every
// cell, each text in a paragraph and a font, the image sources percent-encoded, LF line breaks.
Text writerPage(const std::vector<std::u16string>& names) {
  auto utf8 = [](std::u16string_view text) {
    std::string out;
    for (char16_t c : text) {
      if (c < 0x80) {
        out += static_cast<char>(c);
      } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
      } else {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
      }
    }
    return out;
  };
  auto source = [&](std::u16string_view name) {
    std::string out;
    for (unsigned char b : utf8(name)) {
      if (b >= 0x80 || b == ' ' || b == '#' || b == '%') {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%%%02X", b);
        out += hex;
      } else {
        out += b == '&' ? std::string("&amp;") : std::string(1, static_cast<char>(b));
      }
    }
    return out;
  };
  const std::string border = "border-top: 1px double #808080; border-bottom: 1px double #808080; border-left: 1px double "
                             "#808080; border-right: 1px double #808080; padding: 0.02in";
  const std::string rowStyle = "border-top: none; border-bottom: 1px double #808080; border-left: 1px double #808080; "
                               "border-right: 1px double #808080; padding-top: 0in; padding-bottom: 0.02in; "
                               "padding-left: 0.02in; padding-right: 0.02in";
  const std::string font = "<font face=\"WenQuanYi Micro Hei\"><span lang=\"zh-CN\">";
  auto cell = [&](const std::string& attributes, const std::string& content) {
    return "\t\t<td " + attributes + "><p>\n\t\t\t" + content + "</p>\n\t\t</td>\n";
  };
  std::string page =
      "<!DOCTYPE html>\n<html>\n<head>\n\t<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\"/>\n"
      "\t<title>\xE4\xBB\xB7\xE7\x9B\xAE\xE8\xA1\xA8</title>\n"
      "\t<meta name=\"generator\" content=\"LibreOffice 7.4.7.2 (Linux)\"/>\n"
      "\t<style type=\"text/css\">\n\t\t@page { size: 8.27in 11.69in; margin-left: 0.79in; margin-right: 0.39in }\n"
      "\t\tp { line-height: 115%; margin-bottom: 0.1in; background: transparent }\n\t</style>\n</head>\n"
      "<body lang=\"en-US\" link=\"#000080\" vlink=\"#800000\" dir=\"ltr\">\n"
      "<table width=\"563\" cellpadding=\"2\" cellspacing=\"2\" style=\"page-break-before: always\">\n\t<tr>\n";
  for (const char* header : {"\xE5\xBA\x8F\xE5\x8F\xB7", "\xE5\x9B\xBE\xE7\x89\x87", "\xE5\x90\x8D\xE7\xA7\xB0",
                             "\xE4\xBB\xB7\xE6\xA0\xBC"})
    page += cell("width=\"93\" style=\"" + border + "\"", font + header + "</span></font>");
  page += "\t</tr>\n";
  const std::string name = utf8(u"夏季新款 连衣裙"), yuan = utf8(u"元"), number = utf8(u"第"), th = utf8(u"号");
  const std::string filled = "style=\"" + rowStyle + "\" sdnum=\"1033;0;@\"";
  for (std::size_t n = 0; n < names.size(); ++n) {
    page += "\t<tr>\n";
    page += cell("height=\"104\" style=\"" + rowStyle + "\"", "&nbsp;");
    page += cell("style=\"" + rowStyle + "\"", "<img src=\"" + source(names[n]) + "\" name=\"Image" + std::to_string(n + 1) +
                                                 "\" align=\"bottom\" width=\"100\" height=\"75\" border=\"0\"/>\n");
    page += cell(filled, font + name + "</span></font><br/>\n" + font + number + " </span></font>" + std::to_string(2 * n + 1) +
                             font + " " + th + "</span></font>");
    page += cell(filled, std::to_string(2 * n + 2) + font + yuan + "</span></font>");
    page += "\t</tr>\n";
  }
  return page + "</table>\n<p><br/>\n<br/>\n\n</p>\n</body>\n</html>";
}

// The keep step alone: deciding with the seller over the filled page, after a build of the same
// folder, up to the page to write with the texts carried into it (the question answered 是, the
// copy made). Plain pages are those of the program with the texts typed in as plain text, as it
// also writes them itself; Word's markup and Writer's come beside them.
enum class Saved { plain, wordProcessor, writer };
void keepStep(benchmark::State& state, Saved saved) {
  FilledPagePlatform platform;
  platform.names = realisticNames(static_cast<std::size_t>(state.range(0)));
  Text earlier = saved == Saved::writer ? writerPage(platform.names)
                                        : filledPage(platform, saved == Saved::plain ? Filled::byProgram : Filled::byWordProcessor);
  platform.earlier.clear();
  pricelist::Program program(platform);
  program.build();
  platform.earlier = earlier;
  const Text& folder = program.sheet().read(pricelist::Field::folderField);
  pricelist::EarlierPage page;
  page.path = folder + "\\报价单.html";
  page.folder = folder;
  page.content = platform.readFile(page.path);
  std::size_t before = 0;
  for (auto _ : state) {
    state.PauseTiming();
    before = startRun(platform);
    state.ResumeTiming();
    pricelist::Replacing replacing = pricelist::prepareReplacement(platform, program.sheet(), folder, page);
    state.PauseTiming();
    if (!replacing.page || replacing.page->find(gbk(platform, u"夏季新款 连衣裙<br />第 1 号")) == Text::npos) {
      state.SkipWithError("nothing was kept");
      break;
    }
    replacing = {};
    state.ResumeTiming();
  }
  state.counters["page_MB"] = double(earlier.size()) / 1e6;
  state.counters["peak/page"] = double(heapPeak - before) / double(earlier.size());
}

// Reading that page alone, the first step of the keep: its rows handed over one by one as they
// are read, as the keep reads them.
void earlierPageRead(benchmark::State& state, Saved saved) {
  FilledPagePlatform platform;
  platform.names = realisticNames(static_cast<std::size_t>(state.range(0)));
  const Text page = saved == Saved::writer ? writerPage(platform.names) : filledPage(platform);
  platform.written.clear();
  struct Rows : pricelist::RowSink {
    std::size_t count = 0;
    void take(pricelist::TableRow&) override { ++count; }
  };
  std::size_t before = 0;
  for (auto _ : state) {
    state.PauseTiming();
    before = startRun(platform);
    Rows rows;
    state.ResumeTiming();
    std::optional<pricelist::PageText> read = pricelist::readEarlierPage(page, platform, nullptr, &rows);
    if (!read || rows.count != platform.names.size() + 1) state.SkipWithError("the rows were not read");
    benchmark::DoNotOptimize(read);
  }
  state.counters["peak/page"] = double(heapPeak - before) / double(page.size());
}

}  // namespace

// Medians of several repetitions: a 100,000-file build runs only a few times within the minimum
// time, and one slow run would decide the ratios.
BENCHMARK(coreBuild)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(0.5)
    ->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(floorBuild)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(0.5)
    ->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(onePassReplacement)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK_CAPTURE(earlierPageRead, wordProcessor, Saved::wordProcessor)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK_CAPTURE(earlierPageRead, writer, Saved::writer)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK_CAPTURE(keepBuild, wordProcessor, Filled::byWordProcessor)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(0.5)
    ->Repetitions(5)->ReportAggregatesOnly(true);
// The page as the program wrote it when it kept the texts last time: it is also compared with
// what the program would write over its own pictures, to tell the seller so.
BENCHMARK_CAPTURE(keepBuild, ownPage, Filled::byProgram)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(0.5)
    ->Repetitions(3)->ReportAggregatesOnly(true);

BENCHMARK_CAPTURE(keepStep, plain, Saved::plain)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(0.5)
    ->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(keepStep, wordProcessor, Saved::wordProcessor)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(0.5)
    ->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(keepStep, writer, Saved::writer)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(0.5)
    ->Repetitions(5)->ReportAggregatesOnly(true);

// After the usual output, the figures that count: each build as a ratio to its floor.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-10s %12s %12s %8s   (medians)\n", "files", "build ms", "floor ms", "ratio");
    for (const char* n : {"1000", "10000", "100000"}) {
      double build = median(std::string("coreBuild/") + n + "/"), floor = median(std::string("floorBuild/") + n + "/");
      if (build > 0 && floor > 0) std::printf("%-10s %12.2f %12.2f %8.2f\n", n, build, floor, build / floor);
    }
    std::printf("\n%-10s %12s %12s %8s   (medians)\n", "files", "keeping ms", "build ms", "ratio");
    for (const char* n : {"1000", "10000", "100000"}) {
      double keep = median(std::string("keepBuild/wordProcessor/") + n + "/"), build = median(std::string("coreBuild/") + n + "/");
      if (keep > 0 && build > 0) std::printf("%-10s %12.2f %12.2f %8.2f\n", n, keep, build, keep / build);
    }
    double t10k = median("coreBuild/10000/"), t100k = median("coreBuild/100000/");
    if (t10k > 0 && t100k > 0) std::printf("t(100000) / t(10000) = %.2f\n", t100k / t10k);
  }

 private:
  double median(const std::string& prefix) const {
    for (const auto& [name, time] : times_)
      if (name.starts_with(prefix) && name.ends_with("_median")) return time;
    return 0;
  }
  std::map<std::string, double> times_;
};

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
