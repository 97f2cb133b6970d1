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
#include <string>
#include <vector>

#include "app/gbk.h"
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

}  // namespace
