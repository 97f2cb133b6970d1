// Two instances of the real program building one folder at the same moment, as a user who started
// it twice may: whatever the order in which their writes meet, the folder holds one whole page of
// one of them, nothing else of theirs, and each says what became of its own build. A page that
// the other put there after this one read the folder is read again before it is replaced.
#include <gtest/gtest.h>

#include <shlwapi.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/gbk.h"
#include "tests/expected_page.h"
#include "tests/win/program_run.h"

namespace {

using driver::ProgramRun;
using driver::TempFolder;

// The second instance: the 32-bit build of the program when the run names one, so that the two
// builds of the program meet too; otherwise a second 64-bit one.
std::wstring secondProgram() {
  wchar_t exe[MAX_PATH];
  DWORD n = GetEnvironmentVariableW(L"PRICELIST_32BIT_EXE", exe, MAX_PATH);
  if (n > 0 && n < MAX_PATH && driver::exists(exe)) return std::wstring(exe, n);
  return driver::programPath();
}

std::string withWidth(std::string page, const std::string& width) {
  const std::string from = "\" width=\"100\"  />", to = "\" width=\"" + width + "\"  />";
  for (std::size_t at = 0; (at = page.find(from, at)) != std::string::npos; at += to.size()) page.replace(at, from.size(), to);
  return page;
}

const std::wstring refusal = L"报价单没有保存成功：";
const std::wstring meanwhile = L"另一个程序（也许是同时打开的另一个报价单制作器）也在写这个文件";

TEST(Instances, TwoBuildingOneFolderAtOnceLeaveOneWholePage) {
  constexpr int rounds = 20;
  driver::ShellHook shell;
  TempFolder folder(L"同时制作");
  std::vector<std::string> sources;
  std::vector<std::wstring> expectedEntries = {L"报价单.html"};
  for (int i = 1; i <= 40; ++i) {
    std::wstring name = std::to_wstring(i) + L".jpg";
    driver::writeBytes(folder / name, "picture");
    expectedEntries.push_back(name);
  }
  std::sort(expectedEntries.begin(), expectedEntries.end(), [](const std::wstring& a, const std::wstring& b) {
    return StrCmpLogicalW(a.c_str(), b.c_str()) < 0;
  });
  for (const std::wstring& name : expectedEntries)
    if (name != L"报价单.html") sources.push_back(std::string(name.begin(), name.end()));
  std::sort(expectedEntries.begin(), expectedEntries.end());
  // Pages that differ, so that a page made of parts of both would show.
  const std::string pages[] = {driver::expectedPage(sources), withWidth(driver::expectedPage(sources), "120")};

  const std::wstring second = secondProgram();
  ::testing::Test::RecordProperty("secondInstance", second == driver::programPath() ? "64-bit" : "32-bit");
  ProgramRun runs[2] = {ProgramRun(), ProgramRun(second)};
  ASSERT_NE(runs[0].window(), nullptr);
  ASSERT_NE(runs[1].window(), nullptr);
  SendMessageW(runs[1].control(L"100"), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"120"));

  int completed = 0, refused = 0;
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE(round);
    for (ProgramRun& run : runs) ASSERT_NO_FATAL_FAILURE(run.openFolderDialog());
    for (ProgramRun& run : runs) ASSERT_NO_FATAL_FAILURE(run.choose(folder.path()));
    int done = 0;
    for (ProgramRun& run : runs) {
      HWND box = run.messageBox();
      ASSERT_NE(box, nullptr);
      std::wstring said = ProgramRun::textOf(box);
      if (said == driver::completion) {
        ++done;
      } else {
        // The loser of the race says that the page was being written, not that it is held or gone.
        EXPECT_TRUE(said.starts_with(refusal) && said.find(meanwhile) != std::wstring::npos) << app::toGbk(said);
        // Nothing changed is said only of a page there was before and that is there as it was
        // read; the other instance's page may already have taken its place.
        if (round == 0) {
          EXPECT_FALSE(said.ends_with(L"原来的文件没有被改动。")) << app::toGbk(said);
        }
        ++refused;
      }
      run.ok(box);
    }
    completed += done;
    EXPECT_GE(done, 1) << "at least one of them put its page there";
    std::optional<std::string> onDisk = driver::readBytes(folder / L"报价单.html");
    EXPECT_TRUE(onDisk == pages[0] || onDisk == pages[1])
        << "one whole page of one of them, not " << (onDisk ? std::to_string(onDisk->size()) + " bytes" : "none");
    std::vector<std::wstring> entries = driver::entries(folder.path());
    std::sort(entries.begin(), entries.end());
    std::vector<std::wstring> extra;
    std::set_difference(entries.begin(), entries.end(), expectedEntries.begin(), expectedEntries.end(),
                        std::back_inserter(extra));
    EXPECT_TRUE(entries == expectedEntries) << "the pictures and the page, nothing left behind: "
                                            << (extra.empty() ? std::string("(one missing)") : app::toGbk(extra[0]));
  }
  ::testing::Test::RecordProperty("completed", std::to_string(completed));
  ::testing::Test::RecordProperty("refused", std::to_string(refused));
  std::printf("%d rounds: %d builds completed, %d refused\n", rounds, completed, refused);
}

// Answers the program's boxes as the seller does, 是 (or OK) to every question, until it has
// nothing more to show; what its messages said.
std::vector<std::wstring> answered(ProgramRun& run) {
  std::vector<std::wstring> said;
  run.settle();
  for (HWND box; (box = run.messageBox()) != nullptr;) {
    std::set<int> buttons = driver::visibleButtons(box);
    if (buttons == std::set<int>{IDOK}) {
      said.push_back(ProgramRun::textOf(box));
      run.ok(box);
    } else {
      driver::pressButton(box, buttons.count(IDYES) ? IDYES : IDOK);
      EXPECT_TRUE(driver::waitFor([&] { return !IsWindow(box); }));
      run.settle();
    }
    if (!run.showsMessageBox()) break;
  }
  return said;
}

// The names of the copies in 报价单备份 a message names.
std::vector<std::wstring> copiesNamed(const std::wstring& said) {
  std::vector<std::wstring> names;
  const std::wstring folder = L"报价单备份\\";
  for (std::size_t at = said.find(folder); at != std::wstring::npos; at = said.find(folder, at)) {
    at += folder.size();
    names.push_back(said.substr(at, said.find_first_of(L"\r\n", at) - at));
  }
  return names;
}

void fill(const std::wstring& file, unsigned long long size) {
  HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  std::string chunk(1 << 16, 'x');
  for (DWORD written = 0; size > 0; size -= written)
    if (!WriteFile(h, chunk.data(), static_cast<DWORD>(std::min<unsigned long long>(size, chunk.size())), &written,
                   nullptr) ||
        written == 0)
      break;
  CloseHandle(h);
}

// Two instances rebuilding the page the seller filled in, both answered 是, on a drive filled up to
// a little more than one copy of the page, two, more: whichever way their copies and writes meet,
// the page is replaced only while a whole copy of it stays in 报价单备份, every copy a message names
// is there holding it, and nothing is left behind. (Earlier, the instance whose write failed
// removed the copy the other had found and relied on.)
TEST(Instances, TwoOnAFillingDiskNeverLoseTheOnlyCopy) {
  std::optional<std::wstring> drive = driver::hostFolder(L"small-drive");
  ULARGE_INTEGER free{}, total{};
  if (!drive || !GetDiskFreeSpaceExW((*drive + L"\\").c_str(), &free, &total, nullptr) ||
      total.QuadPart > 64ull << 20)
    GTEST_SKIP() << "no small drive was mounted for this run";
  wchar_t roundsText[16];
  DWORD n = GetEnvironmentVariableW(L"PRICELIST_ROUNDS", roundsText, 16);
  const int rounds = n > 0 && n < 16 ? std::max(1, _wtoi(roundsText)) : 8;
  driver::ShellHook shell;
  const std::wstring folder = *drive + L"\\同时保存", kept = folder + L"\\报价单备份", page = folder + L"\\报价单.html",
                     filler = *drive + L"\\filler";
  driver::removeTree(folder);
  CreateDirectoryW(folder.c_str(), nullptr);
  // The seller's page shows every picture but the newest, which the rebuild adds: a page replaced
  // differs from it.
  std::vector<std::string> rows;
  // Pictures of no bytes take no room of the drive; a page this long takes its writes a while.
  constexpr int count = 3000;
  for (int i = 1; i <= count; ++i) {
    wchar_t name[16];
    swprintf(name, 16, L"%04d.jpg", i);
    driver::writeBytes(folder + L"\\" + name, "");
    if (i < count)
      rows.push_back(expected_page::row("&nbsp;", app::toGbk(name), app::toGbk(L"商品" + std::to_wstring(i)), "99元"));
  }
  const std::string sellers = expected_page::page(rows);

  ProgramRun runs[2] = {ProgramRun(), ProgramRun(secondProgram())};
  ASSERT_NE(runs[0].window(), nullptr);
  ASSERT_NE(runs[1].window(), nullptr);
  int replaced = 0, refused = 0, full = 0;
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE(round);
    driver::removeTree(kept);
    DeleteFileW(filler.c_str());
    driver::writeBytes(page, sellers);
    // Room for one copy and a part of the new page, then more.
    ASSERT_TRUE(GetDiskFreeSpaceExW((*drive + L"\\").c_str(), &free, &total, nullptr));
    const unsigned long long room = sellers.size() + sellers.size() * (round % 4) / 2 + 4096;
    if (free.QuadPart > room) fill(filler, (free.QuadPart - room) / 4096 * 4096);

    for (ProgramRun& run : runs) ASSERT_NO_FATAL_FAILURE(run.openFolderDialog());
    for (ProgramRun& run : runs) ASSERT_NO_FATAL_FAILURE(run.choose(folder));
    // Both questions answered first, so that the two builds copy and write at once: one right
    // after the other, or the second once the first has its copy, which the second then finds and
    // makes none of its own (the first answered 否, the second 是); then whatever each shows.
    // Both questions are on the screen before either is answered: each build has read the seller's
    // page (a build that read the other's fresh page would rightly ask nothing).
    const bool afterTheCopy = round % 8 >= 4;
    HWND questions[2] = {};
    for (int i = 0; i < 2; ++i) {
      HWND question = questions[i] = runs[(round + i) % 2].messageBox();
      ASSERT_NE(question, nullptr);
      ASSERT_TRUE(driver::visibleButtons(question).count(IDYES)) << app::toGbk(ProgramRun::textOf(question));
    }
    for (int i = 0; i < 2; ++i) {
      HWND question = questions[i];
      if (i == 1 && afterTheCopy)
        driver::waitFor(
            [&] {
              std::vector<std::wstring> names = driver::entries(kept);
              return std::any_of(names.begin(), names.end(), [](const std::wstring& name) { return name.ends_with(L".html"); });
            },
            10000, L"the first build's copy");
      // The first then makes a fresh page, which it is quick to write, the second keeps the texts.
      driver::pressButton(question, afterTheCopy && i == 0 ? IDNO : IDYES);
    }
    std::vector<std::wstring> said;
    for (int i = 0; i < 2; ++i)
      for (const std::wstring& text : answered(runs[(round + i) % 2])) said.push_back(text);
    ASSERT_EQ(said.size(), 2u) << "one message from each";

    std::optional<std::string> now = driver::readBytes(page);
    std::vector<std::wstring> copies = driver::entries(kept);
    bool keptWhole = std::any_of(copies.begin(), copies.end(),
                                  [&](const std::wstring& copy) { return driver::readBytes(kept + L"\\" + copy) == sellers; });
    if (now != sellers) {
      ++replaced;
      EXPECT_TRUE(keptWhole) << "the page replaced while no whole copy of it is kept, " << copies.size() << " copies";
    }
    for (const std::wstring& text : said) {
      if (text.starts_with(refusal)) ++refused;
      if (text.find(L"磁盘空间不足") != std::wstring::npos) ++full;
      // What it read: the seller's page, or the other instance's page that took its place.
      for (const std::wstring& copy : copiesNamed(text)) {
        std::optional<std::string> bytes = driver::readBytes(kept + L"\\" + copy);
        EXPECT_TRUE(bytes && bytes->ends_with("</html>")) << "a copy named, not there whole: " << app::toGbk(text);
      }
    }
    for (const std::wstring& name : driver::entries(folder)) EXPECT_FALSE(name.ends_with(L".tmp")) << app::toGbk(name);
    for (const std::wstring& name : copies) EXPECT_FALSE(name.ends_with(L".tmp")) << app::toGbk(name);
  }
  DeleteFileW(filler.c_str());
  driver::removeTree(folder);
  ::testing::Test::RecordProperty("replaced", std::to_string(replaced));
  ::testing::Test::RecordProperty("refused", std::to_string(refused));
  ::testing::Test::RecordProperty("diskFull", std::to_string(full));
  std::printf("%d rounds on a filling disk: the page replaced in %d, %d builds refused, %d of them for a full disk\n",
              rounds, replaced, refused, full);
}

}  // namespace
