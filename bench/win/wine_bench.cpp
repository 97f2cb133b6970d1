// The real program over large folders, driven from outside as a user drives it, against the floor
// of what Win32 itself needs for the same job: list the folder (names in GBK) and write the page.
//
//   wine_bench.exe [--runs K] [--width D] [--no-keep] [files...]   (default: 1 1000 10000 100000,
//                                  3 runs each; --width: a picture width of D digits is typed in
//                                  first, D at most 32, the longest the program takes; --no-keep:
//                                  no rebuild that keeps)
//   wine_bench.exe --names N       prints the names of the folder of N pictures, UTF-8, one a line
//
// For each folder size: the time from pressing OK in the folder dialog to the completion message,
// the median of a few runs, and the program's peak memory beside the size of the page it wrote;
// then the same with the window maximised, where the boxes that hold the page are in view and
// show it. A folder of one picture shows what every run costs whatever the folder holds. Then
// (unless --no-keep) the rebuild that keeps what was filled in: the page just built, filled in at
// every row, built over again with 是 for an answer, against the plain build. After
// the completion message is answered, the time until the window answers again shows a window
// that stays busy after the build; then the folder dialog is opened once more, with the folder
// field naming the folder just built, and timed until it is shown and answers.
//
// The folders are kept beside this program ("商品图片-N"). Wine makes each new file only after
// looking through the whole folder for a name that differs in case alone, so making them here
// takes time that grows with the square of the count (10,000: 47 s; 100,000: over an hour):
// scripts/bench.sh makes them on the Linux side from --names, and this program only when missing.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/win/driver.h"
#include "tests/win/program_steps.h"

namespace {

using driver::completion;
const std::wstring pageName = L"报价单.html";
const std::wstring keptPages = L"报价单备份";

// A build over 100,000 files may take long under Wine; this only keeps a hung program from
// hanging the run.
constexpr DWORD buildLimitMs = 15 * 60 * 1000;

double nowMs() {
  static const double ticksPerMs = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return double(f.QuadPart) / 1000.0;
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return double(t.QuadPart) / ticksPerMs;
}

double mb(double bytes) { return bytes / 1e6; }

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Names as cameras, phones and sellers give them.
std::wstring pictureName(std::size_t i) {
  std::wstring number = std::to_wstring(i);
  switch (i % 4) {
    case 0: return L"IMG_20240101_" + std::wstring(number.size() < 5 ? 5 - number.size() : 0, L'0') + number + L".jpg";
    case 1: return L"产品图片" + number + L".png";
    case 2: return L"DSC " + number + L" (1).JPG";
    default: return L"夏季新款 连衣裙-" + number + L".jpeg";
  }
}

void printNames(std::size_t n) {
  std::string lines;
  for (std::size_t i = 1; i <= n; ++i) {
    std::wstring name = pictureName(i);
    char utf8[MAX_PATH * 4];
    int length = WideCharToMultiByte(CP_UTF8, 0, name.c_str(), static_cast<int>(name.size()), utf8, sizeof utf8,
                                     nullptr, nullptr);
    lines.append(utf8, length).append("\n");
  }
  std::fwrite(lines.data(), 1, lines.size(), stdout);  // msvcrt's printf would drop the Chinese
}

std::size_t fileCount(const std::wstring& folder) {
  std::size_t n = 0;
  WIN32_FIND_DATAW entry;
  HANDLE h = FindFirstFileW((folder + L"\\*").c_str(), &entry);
  if (h == INVALID_HANDLE_VALUE) return 0;
  do {
    if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++n;
  } while (FindNextFileW(h, &entry));
  FindClose(h);
  return n;
}

// A folder of n small pictures beside this program, without a page; made once, and again only
// when it does not hold exactly n files.
std::wstring pictureFolder(std::size_t n) {
  std::wstring folder = driver::exeFolder() + L"商品图片-" + std::to_wstring(n);
  DeleteFileW((folder + L"\\" + pageName).c_str());
  if (fileCount(folder) == n) return folder;
  driver::removeTree(folder);
  CreateDirectoryW(folder.c_str(), nullptr);
  double start = nowMs();
  static const char bytes[] = "\xFF\xD8\xFF\xE0 picture";
  for (std::size_t i = 1; i <= n; ++i) {
    HANDLE h = CreateFileW((folder + L"\\" + pictureName(i)).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      std::fprintf(stderr, "cannot create picture %zu (error %lu)\n", i, GetLastError());
      std::exit(1);
    }
    DWORD written = 0;
    WriteFile(h, bytes, sizeof bytes - 1, &written, nullptr);
    CloseHandle(h);
  }
  std::fprintf(stderr, "made a folder of %zu pictures under Wine in %.1f s\n", n, (nowMs() - start) / 1000);
  return folder;
}

struct ProgramRun {
  double ms = 0;                // OK in the folder dialog to the completion message, less the question's time
  double dialogMs = 0;          // OK in the folder dialog to the dialog gone
  double afterMs = 0;           // OK in the completion message to the window answering again
  double reopenMs = 0;          // a click on the build button after the build to its dialog answering
  SIZE_T peakWorkingSet = 0;    // of the whole run, start-up included
  SIZE_T peakPagefile = 0;
  SIZE_T idleWorkingSet = 0;    // with its window up, before the click
};

std::optional<ProgramRun> fail(const char* what) {
  std::fprintf(stderr, "program run failed: %s\n", what);
  return std::nullopt;
}

// One run of pricelist.exe: start it (maximised when asked), click its build button, choose
// `folder`, wait for the completion message, answer it, read its memory and close it. With an
// earlier page that the seller filled in, the build asks what to do with it, and is told 是 (keep
// what was filled in); the time the question stays on screen is not the program's.
std::optional<ProgramRun> runProgram(const std::wstring& folder, const driver::ShellHook& shell, bool maximised,
                                     const std::wstring& width, const std::string* filledPage = nullptr) {
  DeleteFileW((folder + L"\\" + pageName).c_str());
  driver::removeTree(folder + L"\\" + keptPages);
  if (filledPage) driver::writeBytes(folder + L"\\" + pageName, *filledPage);
  std::size_t opened = shell.opened().size();
  driver::Process program(driver::exeFolder() + L"pricelist.exe", {});
  if (!program.started()) return fail("pricelist.exe does not start (it belongs next to wine_bench.exe)");
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, program.id());
  if (!process) return fail("OpenProcess");
  struct Closer {
    HANDLE h;
    ~Closer() { CloseHandle(h); }
  } closer{process};
  auto memory = [&] {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(process, &counters, sizeof counters);
    return counters;
  };

  HWND window = driver::waitForMainWindow(program.id());
  if (!window) return fail("no main window");
  DWORD_PTR ignored;
  if (maximised) {
    PostMessageW(window, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    if (!driver::waitFor([&] { return IsZoomed(window) != FALSE; })) return fail("the window does not maximise");
    SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 20000, &ignored);
  }
  if (!width.empty()) {
    HWND widthBox = driver::descendantWithText(window, L"100");
    if (!widthBox) return fail("no width field");
    SendMessageW(widthBox, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(width.c_str()));
  }
  ProgramRun run;
  run.idleWorkingSet = memory().WorkingSetSize;
  HWND dialog = driver::openFolderDialog(program.id(), window);
  if (!dialog) return fail("no folder dialog after a click on 选择图片文件夹");
  if (!driver::typeFolder(dialog, folder)) return fail("no path box in the folder dialog");

  // Marks for a trace of the run (WINEDEBUG=+debugstr; bench/win/phases.py reads them).
  OutputDebugStringA("wine_bench: OK in the folder dialog");
  double start = nowMs();
  driver::pressButton(dialog, IDOK);
  // Polled often: a window's title and class are read without asking the busy program.
  HWND box = nullptr;
  while (IsWindow(dialog)) {
    if (nowMs() - start > buildLimitMs) return fail("the folder dialog stays");
    Sleep(1);
  }
  run.dialogMs = nowMs() - start;
  double asked = 0;  // the question's time on screen
  if (filledPage) {
    while (!(box = driver::shownMessageBox(program.id()))) {
      if (nowMs() - start > buildLimitMs) return fail("no question about the filled-in page");
      Sleep(1);
    }
    double shown = nowMs();
    if (driver::visibleButtons(box) != std::set<int>{IDYES, IDNO, IDCANCEL})
      return fail("the program does not ask what to do with the filled-in page");
    driver::pressButton(box, IDYES);
    while (IsWindow(box)) Sleep(1);
    asked = nowMs() - shown;
    box = nullptr;
  }
  while (!(box = driver::shownMessageBox(program.id()))) {
    if (nowMs() - start > buildLimitMs) return fail("no message box");
    Sleep(1);
  }
  run.ms = nowMs() - start - asked;
  OutputDebugStringA("wine_bench: completion message seen");

  // A program that went more than 5 s without reading its messages counts as hung a little
  // longer, and WM_GETTEXT to it gives up at once: ask again while the box starts up.
  std::wstring said;
  driver::waitFor([&] { return !(said = driver::messageText(box)).empty(); });
  // A rebuild that keeps says what it kept, and where the earlier page's copy is, before the
  // usual words.
  bool completed = filledPage ? said.starts_with(completion) && said.find(L"保留了") != std::wstring::npos : said == completion;
  if (!completed) {
    std::string utf8(said.size() * 3, '\0');
    utf8.resize(WideCharToMultiByte(CP_UTF8, 0, said.c_str(), static_cast<int>(said.size()), utf8.data(),
                                    static_cast<int>(utf8.size()), nullptr, nullptr));
    std::fwrite(utf8.data(), 1, utf8.size(), stderr);
    return fail(" <- the message box says this, not that the page is written");
  }
  double answered = nowMs();
  driver::pressButton(box, IDOK);
  driver::waitFor([&] { return !IsWindow(box); });
  // The folder is opened after the message: let that go by before the program is closed.
  driver::waitFor([&] { return shell.opened().size() > opened; });
  SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, buildLimitMs, &ignored);
  run.afterMs = nowMs() - answered;

  PROCESS_MEMORY_COUNTERS counters = memory();
  run.peakWorkingSet = counters.PeakWorkingSetSize;
  run.peakPagefile = counters.PeakPagefileUsage;

  // The dialog once more, now that the folder field names the folder just built, where the seller
  // opens it for the next build: from the click until it is shown and answers, then cancelled.
  if (!maximised && !filledPage) {
    double click = nowMs();
    HWND button = driver::descendantWithText(window, driver::buildButtonCaption);
    if (!button) return fail("no build button");
    PostMessageW(button, BM_CLICK, 0, 0);
    HWND again = nullptr;
    while (!(again = driver::shownFolderDialog(program.id()))) {
      if (nowMs() - click > buildLimitMs) return fail("no folder dialog after the build");
      Sleep(1);
    }
    SendMessageTimeoutW(again, WM_NULL, 0, 0, SMTO_NORMAL, buildLimitMs, &ignored);
    run.reopenMs = nowMs() - click;
    driver::pressButton(again, IDCANCEL);
    if (!driver::waitFor([&] { return !IsWindow(again); })) return fail("the folder dialog does not close");
  }
  PostMessageW(window, WM_CLOSE, 0, 0);
  if (program.wait(60000) == STILL_ACTIVE) return fail("the program does not close");
  return run;
}

// The program's page as a seller fills it in: a name and a price in every row.
std::string filledIn(const std::string& page) {
  static const std::string blank = "<td>&nbsp;</td>\r\n    <td>&nbsp;</td>";
  auto gbk = [](const std::wstring& text) {
    std::string bytes(text.size() * 2, '\0');
    bytes.resize(WideCharToMultiByte(936, 0, text.c_str(), static_cast<int>(text.size()), bytes.data(),
                                     static_cast<int>(bytes.size()), nullptr, nullptr));
    return bytes;
  };
  std::string filled;
  filled.reserve(page.size() * 5 / 4);
  std::size_t from = 0, row = 0;
  for (std::size_t at; (at = page.find(blank, from)) != std::string::npos; from = at + blank.size()) {
    ++row;
    filled.append(page, from, at - from)
        .append(gbk(L"<td>夏季新款连衣裙 " + std::to_wstring(row) + L" 号</td>\r\n    <td>" +
                    std::to_wstring(10 + row % 990) + L".50 元</td>"));
  }
  return filled.append(page, from, std::string::npos);
}

struct FloorRun {
  double listMs = 0;
  double readMs = 0;  // the pictures' headers
  double writeMs = 0;
  std::size_t names = 0;
  SIZE_T peakWorkingSet = 0;  // of this process, after the floor
};

// What Win32 needs at least: every name of the folder in GBK, the first bytes of every picture
// (where its header tells its size), one after the other, and the page's bytes in a new file.
FloorRun runFloor(const std::wstring& folder, const std::string& page) {
  FloorRun run;
  double start = nowMs();
  std::vector<std::string> names;
  std::vector<std::wstring> pictures;
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &entry);
  if (search != INVALID_HANDLE_VALUE) {
    char gbk[MAX_PATH * 2 + 1];
    do {
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      int n = WideCharToMultiByte(936, 0, entry.cFileName, -1, gbk, sizeof gbk, nullptr, nullptr);
      if (n > 0) names.emplace_back(gbk, n - 1);
      if (std::wstring name = entry.cFileName; name != pageName) pictures.push_back(folder + L"\\" + name);
    } while (FindNextFileW(search, &entry));
    FindClose(search);
  }
  double listed = nowMs();
  for (const std::wstring& picture : pictures) {
    HANDLE h = CreateFileW(picture.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) continue;
    char header[4096];
    DWORD got = 0;
    ReadFile(h, header, sizeof header, &got, nullptr);
    CloseHandle(h);
  }
  double read = nowMs();
  // Into the same folder, as the program's page: a new name there costs Wine a look through it.
  std::wstring target = folder + L"\\报价单-floor.html";
  HANDLE file = CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  if (file != INVALID_HANDLE_VALUE) {
    WriteFile(file, page.data(), static_cast<DWORD>(page.size()), &written, nullptr);
    CloseHandle(file);
  }
  double done = nowMs();
  if (written != page.size()) std::fprintf(stderr, "floor: writing the page failed\n");
  DeleteFileW(target.c_str());

  run.listMs = listed - start;
  run.readMs = read - listed;
  run.writeMs = done - read;
  run.names = names.size();
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  run.peakWorkingSet = counters.PeakWorkingSetSize;
  return run;
}

// A rebuild that keeps (是) over the page filled in at every row, against the plain build of the
// same folder without a page.
struct KeepRow {
  std::size_t files;
  double plainMs, keepMs, plainPeak, keepPeak, earlierSize;
};

void printKeepTable(const std::vector<KeepRow>& rows) {
  std::printf("\n%-8s %11s %10s %7s | %13s %12s %10s %13s %14s\n", "filled", "plain ms", "keep ms", "ratio",
              "plain WS MB", "keep WS MB", "ratio", "earlier MB", "extra WS/page");
  for (const KeepRow& r : rows)
    std::printf("%-8zu %11.1f %10.1f %7.2f | %13.1f %12.1f %10.2f %13.2f %14.2f\n", r.files, r.plainMs, r.keepMs,
                r.keepMs / r.plainMs, mb(r.plainPeak), mb(r.keepPeak), r.keepPeak / r.plainPeak, mb(r.earlierSize),
                (r.keepPeak - r.plainPeak) / r.earlierSize);
  std::printf(
      "(keep: the page of the plain build with a name and a price filled into every row, then the program run over "
      "it and told Yes (keep what was filled in): OK in the folder dialog to the completion message, less the "
      "question's time on screen, median of the runs, normal window; plain: the same folder without a page; WS: the "
      "program's PeakWorkingSetSize, Wine included; earlier: the filled-in page's size; extra WS/page: the keep's peak "
      "less the plain build's, over the earlier page's size)\n");
  std::fflush(stdout);
}

struct Row {
  std::size_t files;
  double programMs, floorMs, listMs, writeMs, dialogMs, reopenMs;
  double peakWorkingSet, peakPagefile, idleWorkingSet, floorPeak, pageSize;
  double afterMs, maximisedMs, maximisedAfterMs, maximisedPeak;
};

void printTable(const std::vector<Row>& rows) {
  std::printf("\n%-8s %11s %9s %7s %11s %8s %9s | %9s %8s %8s %8s %9s %9s | %8s %9s | %9s %7s %8s %11s\n",
              "files", "program ms", "floor ms", "ratio", "peak WS MB", "page MB", "peak/page", "dialog ms",
              "list ms", "write ms", "idle MB", "pagefile", "floor WS", "after ms", "reopen ms", "maxim. ms", "ratio",
              "after ms", "peak WS MB");
  const Row* fixed = nullptr;
  for (const Row& r : rows) {
    if (r.files == 1) fixed = &r;
    std::printf("%-8zu %11.1f %9.1f %7.2f %11.1f %8.2f %9.2f | %9.1f %8.1f %8.1f %8.1f %9.1f %9.1f | %8.1f %9.1f | "
                "%9.1f %7.2f %8.1f %11.1f\n",
                r.files, r.programMs, r.floorMs, r.programMs / r.floorMs, mb(r.peakWorkingSet), mb(r.pageSize),
                r.peakWorkingSet / r.pageSize, r.dialogMs, r.listMs, r.writeMs, mb(r.idleWorkingSet),
                mb(r.peakPagefile), mb(r.floorPeak), r.afterMs, r.reopenMs, r.maximisedMs, r.maximisedMs / r.floorMs,
                r.maximisedAfterMs, mb(r.maximisedPeak));
  }
  for (std::size_t i = 1; i < rows.size(); ++i)
    if (rows[i - 1].files > 1)
      std::printf("program t(%zu) / t(%zu) = %.2f\n", rows[i].files, rows[i - 1].files,
                  rows[i].programMs / rows[i - 1].programMs);
  if (fixed)
    for (const Row& r : rows) {
      if (r.files == 1) continue;
      double ms = r.programMs - fixed->programMs, peak = r.peakWorkingSet - fixed->peakWorkingSet;
      double maximised = r.maximisedMs - fixed->maximisedMs;
      if (ms > 0)
        std::printf("%zu files less the run of 1 file: program %.1f ms (%.2f x floor), peak WS %.1f MB (%.2f x page); "
                    "maximised %.1f ms (%.2f x floor)\n",
                    r.files, ms, ms / r.floorMs, mb(peak), peak / r.pageSize, maximised, maximised / r.floorMs);
      else
        std::printf("%zu files less the run of 1 file: the run of 1 file took longer (a busy machine): run again\n",
                    r.files);
    }
  std::printf(
      "(program: OK in the folder dialog to the completion message, median of the runs; dialog: OK to the "
      "dialog gone; floor: FindFirstFileW/FindNextFileW with GBK names + CreateFileW/ReadFile/CloseHandle of the "
      "first 4 KB of each picture, one after the other + CreateFileW/WriteFile/CloseHandle of the same page in the "
      "same folder; list ms: the floor's listing and reading; peak WS: the program's PeakWorkingSetSize, Wine included; idle: its working "
      "set before the click; pagefile: its PeakPagefileUsage; floor WS: this process's peak; after: OK in the "
      "completion message to the window answering again, the folder opened; reopen: a click on the build button "
      "after the build to the folder dialog shown and answering, the folder field naming that folder; maxim.: the same runs with the window "
      "maximised first; MB = 10^6 bytes)\n");
  std::fflush(stdout);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::vector<std::size_t> sizes;
  if (argc == 3 && std::wstring(argv[1]) == L"--names") {
    printNames(std::wcstoul(argv[2], nullptr, 10));
    return 0;
  }
  int runsAsked = 0;
  std::wstring width;
  bool keep = true;
  for (int i = 1; i < argc; ++i) {
    if (std::wstring(argv[i]) == L"--no-keep")
      keep = false;
    else if (std::wstring(argv[i]) == L"--runs" && i + 1 < argc)
      runsAsked = static_cast<int>(std::wcstoul(argv[++i], nullptr, 10));
    else if (std::wstring(argv[i]) == L"--width" && i + 1 < argc)
      width.assign(std::wcstoul(argv[++i], nullptr, 10), L'1');
    else
      sizes.push_back(std::wcstoul(argv[i], nullptr, 10));
  }
  if (sizes.empty()) sizes = {1, 1000, 10000, 100000};

  driver::ShellHook shell;  // the folder opened after the message starts no Explorer
  std::vector<Row> rows;
  std::vector<KeepRow> keepRows;
  for (std::size_t n : sizes) {
    std::wstring folder = pictureFolder(n);
    int runs = runsAsked > 0 ? runsAsked : 3;
    std::vector<double> times, dialogs, reopens, peaks, pagefiles, idles, lists, writes, floorPeaks, afters;
    std::vector<double> maximisedTimes, maximisedAfters, maximisedPeaks;
    std::string page;
    for (int i = 0; i < runs; ++i) {
      std::optional<ProgramRun> run = runProgram(folder, shell, false, width);
      if (!run) return 1;
      std::optional<std::string> written = driver::readBytes(folder + L"\\" + pageName);
      if (!written) {
        std::fprintf(stderr, "no page in the folder\n");
        return 1;
      }
      page = std::move(*written);
      FloorRun floor = runFloor(folder, page);
      if (floor.names != n + 1) std::fprintf(stderr, "floor listed %zu files, not %zu\n", floor.names, n + 1);
      std::fprintf(stderr,
                   "%zu files, run %d: program %.1f ms (dialog gone at %.1f, peak WS %.1f MB, dialog again in %.1f), "
                   "floor %.1f + %.1f + %.1f ms\n",
                   n, i + 1, run->ms, run->dialogMs, mb(run->peakWorkingSet), run->reopenMs, floor.listMs, floor.readMs,
                   floor.writeMs);
      times.push_back(run->ms);
      dialogs.push_back(run->dialogMs);
      reopens.push_back(run->reopenMs);
      peaks.push_back(double(run->peakWorkingSet));
      pagefiles.push_back(double(run->peakPagefile));
      idles.push_back(double(run->idleWorkingSet));
      lists.push_back(floor.listMs + floor.readMs);
      writes.push_back(floor.writeMs);
      floorPeaks.push_back(double(floor.peakWorkingSet));
      afters.push_back(run->afterMs);

      std::optional<ProgramRun> big = runProgram(folder, shell, true, width);
      if (!big) return 1;
      if (driver::readBytes(folder + L"\\" + pageName) != page) {
        std::fprintf(stderr, "the maximised window wrote another page\n");
        return 1;
      }
      std::fprintf(stderr, "%zu files, run %d maximised: program %.1f ms, window answers %.1f ms after the message\n",
                   n, i + 1, big->ms, big->afterMs);
      maximisedTimes.push_back(big->ms);
      maximisedAfters.push_back(big->afterMs);
      maximisedPeaks.push_back(double(big->peakWorkingSet));
    }
    if (keep && n > 1) {
      const std::string filled = filledIn(page);
      std::vector<double> keepTimes, keepPeaks;
      for (int i = 0; i < runs; ++i) {
        std::optional<ProgramRun> run = runProgram(folder, shell, false, width, &filled);
        if (!run) return 1;
        std::fprintf(stderr, "%zu files, run %d keeping: program %.1f ms (peak WS %.1f MB)\n", n, i + 1, run->ms,
                     mb(run->peakWorkingSet));
        keepTimes.push_back(run->ms);
        keepPeaks.push_back(double(run->peakWorkingSet));
      }
      keepRows.push_back({n, median(times), median(keepTimes), median(peaks), median(keepPeaks), double(filled.size())});
      driver::removeTree(folder + L"\\" + keptPages);
    }
    double list = median(lists), write = median(writes);
    rows.push_back({n, median(times), list + write, list, write, median(dialogs), median(reopens), median(peaks), median(pagefiles),
                    median(idles), median(floorPeaks), double(page.size()), median(afters), median(maximisedTimes),
                    median(maximisedAfters), median(maximisedPeaks)});
    DeleteFileW((folder + L"\\" + pageName).c_str());
  }
  printTable(rows);
  if (!keepRows.empty()) printKeepTable(keepRows);
  return 0;
}
