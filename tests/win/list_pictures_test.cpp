// The filled-in price list drawn as pictures, on the real program: the seller's page in a folder of
// pictures of known solid colours, the button clicked, the pictures read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/list_drawing.h"
#include "app/list_pictures.h"
#include "app/picture_set.h"
#include "app/told.h"
#include "app/win/handles.h"
#include "tests/win/list_fixture.h"
#include "tests/win/placing_steps.h"
#include "tests/win/program_run.h"
#include "tests/win/told_facts.h"

namespace {

using driver::ProgramRun;
using list_fixture::Product;

const std::wstring buttonCaption = L"生成报价单图片";
const std::wstring setFolder = L"报价单图片";

// Twelve products: every format WIC reads, one picture very tall, one missing, rare characters.
std::vector<Product> products() {
  return {
      {L"1.jpg", &GUID_ContainerFormatJpeg, 800, 600, 0xFF0000, "红色连衣裙", "99元", "12"},
      {L"2.png", &GUID_ContainerFormatPng, 600, 600, 0x00C000, "青花茶杯", "15元", "30"},
      {L"3.bmp", &GUID_ContainerFormatBmp, 640, 480, 0x0000FF, "龘犇茶壶", "128元", "5"},
      {L"4.jpg", &GUID_ContainerFormatJpeg, 200, 3000, 0xFFFF00, "长条挂画", "45元", "8"},
      {L"5.jpg", nullptr, 0, 0, 0, "堃记花瓶", "60元", "0"},
      {L"6.tif", &GUID_ContainerFormatTiff, 500, 500, 0xFF00FF, "白瓷盘子", "8元", "100"},
      {L"7.gif", &GUID_ContainerFormatGif, 400, 300, 0x00FFFF, "竹编篮子", "22元", "14"},
      {L"8.jpg", &GUID_ContainerFormatJpeg, 1200, 900, 0xFF8000, "木质筷子", "3元", "500"},
      {L"9.jpg", &GUID_ContainerFormatJpeg, 900, 900, 0x8000FF, "陶瓷汤勺", "2元", "300"},
      {L"10.jpg", &GUID_ContainerFormatJpeg, 1600, 1200, 0x006400, "玻璃水杯", "12元", "60"},
      {L"11.jpg", &GUID_ContainerFormatJpeg, 640, 480, 0x804000, "不锈钢锅", "188元", "4"},
      {L"12.jpg", &GUID_ContainerFormatJpeg, 640, 480, 0x000080, "赟字木雕", "520元", "1"},
  };
}

// Which products' colours a picture shows, top to bottom, each with the rows it takes.
struct Seen {
  std::size_t product;
  int top, bottom;
};
std::vector<Seen> coloursIn(const list_fixture::Decoded& d, const std::vector<Product>& shown) {
  std::vector<Seen> seen;
  for (int y = 0; y < d.height; ++y) {
    for (std::size_t p = 0; p < shown.size(); ++p) {
      if (!shown[p].container) continue;
      int count = 0;
      for (int x = 0; x < d.width; x += 2) count += list_fixture::alike(d.at(x, y), shown[p].colour, 40);
      if (count < 10) continue;
      if (!seen.empty() && seen.back().product == p && seen.back().bottom >= y - 2)
        seen.back().bottom = y;
      else
        seen.push_back({p, y, y});
    }
  }
  std::erase_if(seen, [](const Seen& s) { return s.bottom - s.top < 8; });  // an edge's ringing
  return seen;
}

std::vector<std::wstring> jpegsIn(const std::wstring& folder) {
  std::vector<std::wstring> names = driver::entries(folder);
  std::sort(names.begin(), names.end());
  return names;
}

using Outcome = app::pictures::Made::Outcome;
using told_facts::counts;
using told_facts::names;

// The message of a run that made `numbered` pictures and the long one, in `set`.
testing::AssertionResult saysMade(const std::wstring& said, const std::wstring& set, std::size_t numbered) {
  if (auto r = names(said, {set, app::pictures::numberedName(1, numbered), app::pictures::numberedName(numbered, numbered), L"报价单-长图.jpg"}); !r)
    return r;
  if (numbered == 1 && said.find(L"报价单-02.jpg") != std::wstring::npos) return testing::AssertionFailure() << driver::utf8(said);
  return counts(said, numbered + 1);
}
// The same, however many numbered pictures there are.
testing::AssertionResult saysMade(const std::wstring& said, const std::wstring& set) {
  return names(said, {set, L"报价单-01.jpg", L"报价单-长图.jpg"});
}

std::wstring wide(const std::string& gbk) {
  std::wstring out(static_cast<std::size_t>(MultiByteToWideChar(936, 0, gbk.data(), static_cast<int>(gbk.size()), nullptr, 0)), L'\0');
  MultiByteToWideChar(936, 0, gbk.data(), static_cast<int>(gbk.size()), out.data(), static_cast<int>(out.size()));
  return out;
}

// A copy of the pictures for a person, or tesseract, to look at when PRICELIST_LOOK_AT names a
// folder; `words`: what they must say, UTF-8, a line each.
void lookAt(const std::wstring& set, const std::wstring& prefix, const std::string& words) {
  wchar_t look[MAX_PATH];
  if (GetEnvironmentVariableW(L"PRICELIST_LOOK_AT", look, MAX_PATH) == 0) return;
  CreateDirectoryW(look, nullptr);
  for (const std::wstring& n : jpegsIn(set))
    CopyFileW((set + L"\\" + n).c_str(), (std::wstring(look) + L"\\" + prefix + n).c_str(), FALSE);
  if (!words.empty()) driver::writeBytes(std::wstring(look) + L"\\words.txt", words);
}

// The run: the folder named in the folder field, the button clicked, its message answered.
std::wstring makePictures(ProgramRun& run, const std::wstring& folder) {
  run.paste(run.named("编辑框_目录名称"), folder);
  run.click(run.named("按钮_生成报价单图片"));
  HWND box = run.messageBox();
  if (!box) return L"(no message)";
  std::wstring said = ProgramRun::textOf(box);
  run.ok(box);
  return said;
}

TEST(ListPictures, TheWindows7ImagingFactory) {
  // CLSID_WICImagingFactory1; Wine takes Windows 8's too, which Windows 7 refuses.
  const GUID windows7 = {0xcacaf262, 0x9370, 0x4615, {0xa1, 0x3b, 0x9f, 0x55, 0x39, 0xda, 0x4c, 0x0a}};
  EXPECT_TRUE(IsEqualGUID(app::pictures::windows7ImagingFactory, windows7));
}

TEST(ListPictures, TheFilledInListAsPicturesAndAgain) {
  driver::PicturesAndProgram scene({});
  auto& [shell, pictures, run] = scene;
  const std::vector<Product> all = products();
  ASSERT_TRUE(list_fixture::writeProducts(pictures.path(), all));
  driver::writeBytes(pictures / L"报价单.html", list_fixture::filledPage(all));
  // The seller's own files in the pictures' folder: one named nearly as the program names its own.
  const std::wstring set = pictures / setFolder;
  CreateDirectoryW(set.c_str(), nullptr);
  driver::writeBytes(set + L"\\报价单-封面.jpg", "the seller's cover");
  driver::writeBytes(set + L"\\我的.jpg", "the seller's own");

  std::wstring said = makePictures(run, pictures.path());
  std::vector<std::wstring> names = jpegsIn(set);
  std::vector<std::wstring> numbered;
  for (const std::wstring& n : names)
    if (n.size() == std::wstring(L"报价单-01.jpg").size() && n.starts_with(L"报价单-") && iswdigit(n[4]) && iswdigit(n[5]))
      numbered.push_back(n);
  ASSERT_GE(numbered.size(), 3u) << "the list takes several pictures";
  std::vector<std::wstring> expected = {L"我的.jpg", L"报价单-封面.jpg", L"报价单-长图.jpg"};
  for (std::size_t i = 1; i <= numbered.size(); ++i) expected.push_back(L"报价单-" + std::wstring(i < 10 ? L"0" : L"") + std::to_wstring(i) + L".jpg");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names, expected);
  EXPECT_TRUE(saysMade(said, set, numbered.size()));
  EXPECT_TRUE(told_facts::names(said, {numbered.back(), L"5.jpg"})) << "the picture not found";
  EXPECT_TRUE(driver::waitFor([&] { return !shell.opened().empty(); })) << "the folder opens";
  EXPECT_EQ(shell.opened(), std::vector<std::wstring>{set});

  // Every numbered picture within the shops' limits, each product's picture wholly in one of them,
  // in the page's order; the missing one a grey box.
  std::vector<std::size_t> order;
  int grey = 0;
  for (const std::wstring& n : numbered) {
    SCOPED_TRACE(driver::utf8(n));
    std::optional<std::string> bytes = driver::readBytes(set + L"\\" + n);
    ASSERT_TRUE(bytes);
    EXPECT_LE(bytes->size(), 1000000u);
    std::optional<list_fixture::Decoded> d = list_fixture::decode(set + L"\\" + n);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->width, 750);
    EXPECT_LE(d->height, 1500);
    for (const Seen& s : coloursIn(*d, all)) {
      EXPECT_GT(s.top, 20) << "not cut at the top";
      EXPECT_LT(s.bottom, d->height - 5) << "not cut at the bottom";
      order.push_back(s.product);
    }
    for (int y = 0; y < d->height; ++y)
      for (int x = 0; x < d->width; ++x) grey += list_fixture::alike(d->at(x, y), 0xD9D9D9, 6);
  }
  EXPECT_EQ(order, (std::vector<std::size_t>{0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11}));
  EXPECT_GT(grey, 10000) << "the missing picture's grey box";

  std::optional<list_fixture::Decoded> long_ = list_fixture::decode(set + L"\\报价单-长图.jpg");
  ASSERT_TRUE(long_);
  EXPECT_EQ(long_->width, 750);
  std::vector<std::size_t> longOrder;
  for (const Seen& s : coloursIn(*long_, all)) longOrder.push_back(s.product);
  EXPECT_EQ(longOrder, order);

  // What the pictures say is read back by tesseract from the copy for looking at
  // (tests/win/read_back.py): the title, the note, the names and the prices.
  std::string words = driver::utf8(L"春季新品报价单\n以上价格均含运费\n");
  for (const Product& p : all) words += driver::utf8(wide(p.name)) + "\n" + driver::utf8(wide(p.price)) + "\n";
  lookAt(set, L"", words);

  // Again over a shorter list: the set is the new one whole, the seller's files as they were.
  std::vector<Product> fewer(all.begin(), all.begin() + 3);
  driver::writeBytes(pictures / L"报价单.html", list_fixture::filledPage(fewer));
  said = makePictures(run, pictures.path());
  EXPECT_TRUE(saysMade(said, set, 1));
  EXPECT_EQ(jpegsIn(set), (std::vector<std::wstring>{L"我的.jpg", L"报价单-01.jpg", L"报价单-封面.jpg", L"报价单-长图.jpg"}));
  EXPECT_EQ(driver::readBytes(set + L"\\报价单-封面.jpg"), "the seller's cover");
  EXPECT_EQ(driver::readBytes(set + L"\\我的.jpg"), "the seller's own");
  std::optional<list_fixture::Decoded> one = list_fixture::decode(set + L"\\报价单-01.jpg");
  ASSERT_TRUE(one);
  std::vector<std::size_t> shown;
  for (const Seen& s : coloursIn(*one, all)) shown.push_back(s.product);
  EXPECT_EQ(shown, (std::vector<std::size_t>{0, 1, 2}));

  lookAt(set, L"again-", {});
  EXPECT_NE(run.close(), STILL_ACTIVE);
}


// The files of a folder with their bytes, sub-folders left out.
std::map<std::wstring, std::string> filesOf(const std::wstring& folder) {
  std::map<std::wstring, std::string> files;
  for (const std::wstring& name : driver::entries(folder))
    if (std::optional<std::string> bytes = driver::readBytes(folder + L"\\" + name)) files[name] = *bytes;
  return files;
}

// An earlier run's set, as the program names its pictures, and a file of the seller's beside it.
std::map<std::wstring, std::string> earlierSet(const std::wstring& folder) {
  CreateDirectoryW((folder + L"\\报价单图片").c_str(), nullptr);
  for (const wchar_t* name : {L"报价单-01.jpg", L"报价单-02.jpg", L"报价单-长图.jpg", L"我的.jpg"})
    driver::writeBytes(folder + L"\\报价单图片\\" + name, "earlier " + driver::utf8(name));
  return filesOf(folder + L"\\报价单图片");
}

// The program's own run in this process, over the real files, through the calls given.
app::pictures::Made madeHere(const std::wstring& folder, const app::win::FileCalls& calls,
                             const app::pictures::Limits& limits = {}) {
  app::pictures::Job job{.folder = L"\\\\?\\" + folder, .calls = calls};
  job.limits = limits;
  HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  job.stop = stop;
  app::pictures::Made made;
  {
    app::win::ComScope com;
    made = app::pictures::makePictures(job);
  }
  CloseHandle(stop);
  return made;
}

// What cannot be drawn, on the real program: one plain message each, and nothing made, nothing
// of the earlier set changed, no folder opened.
TEST(ListPictures, WhatCannotBeDrawnIsSaidAndNothingIsMade) {
  const std::vector<Product> all = products(), three(all.begin(), all.begin() + 3);
  auto page = [&](const std::wstring& f) { driver::writeBytes(f + L"\\报价单.html", list_fixture::filledPage(three)); };
  // A folder the host made for this run (linked_page.py), where the set's folder is a link.
  std::optional<std::wstring> hostMade = driver::hostFolder(L"linked-page");
  struct Case {
    const char* what;
    std::function<void(const std::wstring& folder)> prepare;
    bool named;               // the folder field names the folder
    // What the program's own run makes of it (none: no run, the folder field empty), and what the
    // message names: the folder, or a file in it.
    std::optional<app::pictures::Made::Outcome> outcome;
    std::vector<std::wstring> facts;
    std::optional<std::wstring> holds = std::nullopt;  // a file another program holds without sharing
    bool earlier = true;      // an earlier set in 报价单图片, when prepared
    std::optional<std::wstring> folder = std::nullopt;  // the picture folder, when not a new one
    std::wstring outside = {};  // where the link leads: as it was
  } cases[] = {
      {"the folder field empty", nullptr, false, std::nullopt, {}},
      {"no page", [](const std::wstring&) {}, true, Outcome::noPage, {L""}},
      {"a page without picture rows",
       [](const std::wstring& f) { driver::writeBytes(f + L"\\报价单.html", "<table><tr><td>序号</td><td>名称</td></tr><tr><td>1</td><td>茶杯</td></tr></table>"); },
       true, Outcome::noPictureRows, {L"\\报价单.html"}},
      {"the page held without read sharing",
       [&](const std::wstring& f) { driver::writeBytes(f + L"\\报价单.html", list_fixture::filledPage(three)); }, true,
       Outcome::pageHeld, {L"\\报价单.html"}, L"报价单.html"},
      {"a picture of the earlier set held open", page, true,
       Outcome::held, {L"报价单-02.jpg"}, L"报价单图片\\报价单-02.jpg"},
      {"a file named 报价单图片",
       [&](const std::wstring& f) {
         page(f);
         driver::writeBytes(f + L"\\报价单图片", "a file of the seller's");
       },
       true, Outcome::setIsAFile, {L""}, std::nullopt, false},
      {"报价单图片 a link to a folder elsewhere", page, true,
       Outcome::setIsALink, {L""}, std::nullopt, false, hostMade ? std::optional(*hostMade + L"\\linked-pictures") : std::nullopt,
       hostMade ? *hostMade + L"\\outside-pictures" : L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.outside.empty() && !c.folder) {
      ADD_FAILURE() << "no linked folders were made for this run";
      continue;
    }
    driver::PicturesAndProgram scene({});
    auto& [shell, pictures, run] = scene;
    const std::wstring folder = c.folder.value_or(pictures.path());
    ASSERT_TRUE(list_fixture::writeProducts(folder, three));
    std::map<std::wstring, std::string> earlier;
    if (c.prepare) c.prepare(folder);
    if (c.prepare && c.earlier) earlier = earlierSet(folder);
    std::map<std::wstring, std::string> before = filesOf(folder), beforeOutside;
    if (!c.outside.empty()) beforeOutside = filesOf(c.outside);
    std::optional<driver::Process> holder;
    if (c.holds) {
      holder.emplace(driver::tool(L"hold_file"), std::vector<std::wstring>{folder + L"\\" + *c.holds, L"none"}, true);
      ASSERT_EQ(holder->readLine(), "ready");
    }
    if (c.named) run.paste(run.named("编辑框_目录名称"), folder);
    run.click(run.named("按钮_生成报价单图片"));
    HWND box = run.messageBox();
    ASSERT_NE(box, nullptr);
    std::wstring said = ProgramRun::textOf(box);
    if (!c.outcome) {
      EXPECT_EQ(said, wide(app::told::noFolderForPictures()));
    }
    for (const std::wstring& fact : c.facts) EXPECT_TRUE(names(said, {fact.starts_with(L"\\") || fact.empty() ? folder + fact : fact}));
    EXPECT_EQ(driver::visibleButtons(box), std::set<int>{IDOK});
    run.ok(box);
    EXPECT_FALSE(run.showsMessageBox());
    if (c.outcome) {
      // Which it was: the program's own run over the same folder, the file still held.
      app::pictures::Made made = madeHere(folder, {});
      EXPECT_EQ(made.outcome, *c.outcome);
      if (c.outcome == Outcome::held) {
        EXPECT_EQ(made.held, L"报价单-02.jpg");
      }
    }
    if (holder) {
      holder->closeInput();
      holder->wait();
    }
    EXPECT_EQ(filesOf(folder), before) << "a file named 报价单图片 among them";
    if (c.earlier) {
      EXPECT_EQ(filesOf(folder + L"\\报价单图片"), earlier) << "the earlier set as it was, nothing beside it";
      EXPECT_EQ(driver::exists(folder + L"\\报价单图片"), !earlier.empty());
    }
    if (!c.outside.empty()) {
      EXPECT_EQ(filesOf(c.outside), beforeOutside) << "nothing written where the link leads";
      EXPECT_EQ(filesOf(folder + L"\\报价单图片"), beforeOutside) << "the link as it was";
    }
    EXPECT_TRUE(shell.opened().empty());
    // The button takes the next click again.
    EXPECT_EQ(driver::textOf(run.named("按钮_生成报价单图片")), buttonCaption);
    EXPECT_TRUE(IsWindowEnabled(run.named("按钮_生成报价单图片")));
  }
}

// Through the program's own code, the real files, and the careful write's calls with one that
// fails as a full disk does, or as the set's folder gone meanwhile does: nothing half made, the
// earlier set whole, and the message says which.
TEST(ListPictures, AFailingWriteMakesNothingAndKeepsTheEarlierSet) {
  const std::vector<Product> all = products(), three(all.begin(), all.begin() + 3);
  struct Case {
    const char* what;
    app::win::FileCalls calls;
    app::pictures::Made::Outcome outcome;
  } cases[] = {
      {"full while writing",
       {.writeFile = [](HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED) WINAPI -> BOOL {
         SetLastError(ERROR_DISK_FULL);
         return FALSE;
       }},
       app::pictures::Made::Outcome::diskFull},
      {"full at the flush",
       {.flushFileBuffers = [](HANDLE) WINAPI -> BOOL {
         SetLastError(ERROR_DISK_FULL);
         return FALSE;
       }},
       app::pictures::Made::Outcome::diskFull},
      {"报价单图片 gone",
       {.createFile = [](LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE) WINAPI -> HANDLE {
         SetLastError(ERROR_PATH_NOT_FOUND);
         return INVALID_HANDLE_VALUE;
       }},
       app::pictures::Made::Outcome::setFolderGone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    driver::TempFolder pictures(L"商品图片");
    ASSERT_TRUE(list_fixture::writeProducts(pictures.path(), three));
    driver::writeBytes(pictures / L"报价单.html", list_fixture::filledPage(three));
    std::map<std::wstring, std::string> earlier = earlierSet(pictures.path());
    app::pictures::Made made = madeHere(pictures.path(), c.calls);
    EXPECT_EQ(made.outcome, c.outcome);
    EXPECT_TRUE(made.astray.empty() && made.placedNew.empty() && !made.unsettled) << "said to be as it was";
    EXPECT_EQ(filesOf(pictures / L"报价单图片"), earlier);
  }
}

// A kill in the middle of a run leaves the earlier set whole, and the next run clears what the
// killed one left; closing the window stops a run the same way, leaving nothing behind; a build
// clicked during a run waits for it.
TEST(ListPictures, AKillOrACloseDuringARunLeavesTheEarlierSetWholeAndABuildWaits) {
  driver::TempFolder pictures(L"商品图片");
  std::vector<Product> many;
  for (int i = 1; i <= 40; ++i)
    many.push_back({std::to_wstring(i) + L".jpg", &GUID_ContainerFormatJpeg, 2400, 1800,
                    static_cast<std::uint32_t>(0x102030 * i) & 0xFFFFFF, "商品" + std::to_string(i), std::to_string(i) + "元", "1"});
  ASSERT_TRUE(list_fixture::writeProducts(pictures.path(), many));
  const std::vector<Product> three(many.begin(), many.begin() + 3);
  driver::ShellHook shell;
  {
    driver::writeBytes(pictures / L"报价单.html", list_fixture::filledPage(three));
    ProgramRun run;
    EXPECT_TRUE(saysMade(makePictures(run, pictures.path()), pictures / setFolder, 1));
  }
  const std::map<std::wstring, std::string> earlier = filesOf(pictures / L"报价单图片");
  driver::writeBytes(pictures / L"报价单.html", list_fixture::filledPage(many));
  for (bool kill : {true, false}) {
    SCOPED_TRACE(kill ? "killed" : "closed");
    ProgramRun run;
    run.paste(run.named("编辑框_目录名称"), pictures.path());
    HWND button = run.named("按钮_生成报价单图片");
    run.click(button);
    EXPECT_TRUE(driver::waitFor([&] { return driver::textOf(button).find(L"3/40") != std::wstring::npos; }, driver::loadedMachineMs,
                                L"the run under way"));
    if (kill) {
      HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, run.id());
      TerminateProcess(process, 9);
      WaitForSingleObject(process, 10000);
      CloseHandle(process);
      std::map<std::wstring, std::string> after = filesOf(pictures / L"报价单图片");
      for (const auto& [name, bytes] : earlier) EXPECT_EQ(after[name], bytes) << driver::utf8(name);
      std::erase_if(after, [](const auto& f) { return f.first.ends_with(L".tmp"); });
      EXPECT_EQ(after, earlier) << "beside the earlier set only temporaries";
    } else {
      EXPECT_NE(run.close(), STILL_ACTIVE);
      EXPECT_EQ(filesOf(pictures / L"报价单图片"), earlier) << "nothing left of the run";
      EXPECT_FALSE(run.showsMessageBox());
    }
  }
  // A build clicked meanwhile waits for the run, and starts once its message is closed.
  {
    ProgramRun run;
    run.paste(run.named("编辑框_目录名称"), pictures.path());
    HWND button = run.named("按钮_生成报价单图片");
    run.click(button);
    EXPECT_TRUE(driver::waitFor([&] { return driver::textOf(button).find(L"/40") != std::wstring::npos; }, driver::loadedMachineMs,
                                L"the run under way"));
    run.click(L"选择图片文件夹");
    run.settle();
    EXPECT_FALSE(run.showsFolderDialog()) << "not while the pictures are drawn";
    HWND box = run.messageBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(saysMade(ProgramRun::textOf(box), pictures / setFolder));
    EXPECT_FALSE(run.showsFolderDialog());
    run.ok(box);
    HWND dialog = driver::waitForTopWindow(run.id(), driver::dialogClass, driver::folderDialogTitle);
    ASSERT_NE(dialog, nullptr) << "the build after the run";
    driver::pressButton(dialog, IDCANCEL);
    EXPECT_TRUE(driver::waitFor([&] { return !IsWindow(dialog); }));
  }

  // The next run clears what the killed one left.
  driver::writeBytes(pictures / L"报价单.html", list_fixture::filledPage(three));
  ProgramRun run;
  EXPECT_TRUE(saysMade(makePictures(run, pictures.path()), pictures / setFolder, 1));
  for (const std::wstring& name : driver::entries(pictures / L"报价单图片")) EXPECT_FALSE(name.ends_with(L".tmp")) << driver::utf8(name);
}


// 报价单图片 as an earlier run of five pictures left it (the long picture in two parts), with the
// seller's own files beside them, named nearly as the program names its pictures and not as it does.
struct PlantedSet {
  std::map<std::wstring, std::string> earlier, sellers;
};
PlantedSet plantSet(const std::wstring& set) {
  driver::removeTree(set);
  CreateDirectoryW(set.c_str(), nullptr);
  PlantedSet planted;
  for (const wchar_t* name : {L"报价单-01.jpg", L"报价单-02.jpg", L"报价单-03.jpg", L"报价单-长图-1.jpg", L"报价单-长图-2.jpg"})
    planted.earlier[name] = "earlier " + driver::utf8(name);
  for (const wchar_t* name : {L"我的.jpg", L"报价单-1.jpg", L"报价单-00.jpg", L"报价单-长图-01.jpg", L"报价单-封面.jpg", L"报价单-01.jpg.txt"})
    planted.sellers[name] = "the seller's " + driver::utf8(name);
  for (const auto* files : {&planted.earlier, &planted.sellers})
    for (const auto& [name, bytes] : *files) driver::writeBytes(set + L"\\" + name, bytes);
  return planted;
}

// The files of the set's folder less the seller's, which must be there as they were.
std::map<std::wstring, std::string> withoutTheSellers(const std::wstring& set, const PlantedSet& planted) {
  std::map<std::wstring, std::string> files = filesOf(set);
  for (const auto& [name, bytes] : planted.sellers) {
    EXPECT_EQ(files[name], bytes) << driver::utf8(name);
    files.erase(name);
  }
  return files;
}

std::vector<std::wstring> namesOf(const std::map<std::wstring, std::string>& files) {
  std::vector<std::wstring> names;
  for (const auto& file : files) names.push_back(file.first);
  return names;
}

// A run killed at each move or removal of its files from the note of its set on: the next run
// undoes it while the new set was not yet whole under its names, and finishes it after; never a
// mix. The program run over the same state makes one whole set of its own, the seller's files as
// they were.
TEST(ListPictures, AKillWhileTheSetIsPutInPlaceIsPutRightByTheNextRun) {
  const std::vector<Product> all = products(), three(all.begin(), all.begin() + 3);
  driver::TempFolder killed(L"商品图片"), copied(L"商品图片");
  for (const driver::TempFolder* folder : {&killed, &copied}) {
    ASSERT_TRUE(list_fixture::writeProducts(folder->path(), three));
    driver::writeBytes(*folder / L"报价单.html", list_fixture::filledPage(three));
  }
  const std::wstring set = killed / setFolder, copy = copied / setFolder;
  PlantedSet planted;
  auto killedAt = [&](long n) {
    planted = plantSet(set);
    driver::Process tool(driver::tool(L"killed_pictures"), {L"\\\\?\\" + killed.path(), std::to_wstring(n)});
    return tool.wait();
  };
  // The set as a run that nothing stops puts it in place.
  ASSERT_EQ(killedAt(0), 0u);
  const std::map<std::wstring, std::string> made = withoutTheSellers(set, planted);
  ASSERT_EQ(namesOf(made), (std::vector<std::wstring>{L"报价单-01.jpg", L"报价单-长图.jpg"}));

  driver::ShellHook shell;
  ProgramRun run;
  run.paste(run.named("编辑框_目录名称"), copied.path());
  bool undone = false, finished = false;
  for (long n = 1; n < 100; ++n) {
    SCOPED_TRACE("killed instead of the move or removal " + std::to_string(n));
    DWORD code = killedAt(n);
    if (code == 0) break;
    ASSERT_EQ(code, 3u);
    driver::removeTree(copy);
    CreateDirectoryW(copy.c_str(), nullptr);
    for (const auto& [name, bytes] : filesOf(set)) driver::writeBytes(copy + L"\\" + name, bytes);

    // The next run's first step, in this process: one whole set under its names, nothing beside it.
    EXPECT_EQ(app::pictures::PictureSet(L"\\\\?\\" + set, {}).left().kind, app::pictures::SetFailure::none);
    std::map<std::wstring, std::string> after = withoutTheSellers(set, planted);
    if (after == planted.earlier) {
      EXPECT_FALSE(finished) << "undone after a kill that was finished";
      undone = true;
    } else {
      EXPECT_EQ(after, made) << "the earlier set whole, or the new one";
      finished = true;
    }

    // The program over the same state.
    std::wstring said = makePictures(run, copied.path());
    EXPECT_TRUE(saysMade(said, copied / setFolder, 1));
    EXPECT_EQ(namesOf(withoutTheSellers(copy, planted)), namesOf(made));
  }
  EXPECT_TRUE(undone) << "a kill before the new set was whole";
  EXPECT_TRUE(finished) << "a kill after";
  EXPECT_NE(run.close(), STILL_ACTIVE);
}

// A move or removal of the set's files that fails, in this process through the table of file
// calls: the earlier set put back whole and the message says so; where even that fails, the
// message says where each picture is, and the next run puts it back. Five earlier pictures go
// aside first, then the two new ones in, the note records the step, the earlier five go.
TEST(ListPictures, AFailedMoveLeavesTheEarlierSetWholeOrSaysWhereEachPictureIs) {
  const std::vector<Product> all = products(), three(all.begin(), all.begin() + 3);
  enum After { earlierSet, newSet, earlierButOne };
  struct Case {
    const char* what;
    long failing;          // the move or removal that fails, from the note's on
    DWORD error;
    const wchar_t* onto;   // every move onto this name fails too
    Outcome outcome;       // what the seller is told
    After after;
  } cases[] = {
      {"an earlier picture cannot be moved aside", 2, ERROR_SHARING_VIOLATION, nullptr, Outcome::held, earlierSet},
      {"a new picture cannot take its name", 7, ERROR_ACCESS_DENIED, nullptr, Outcome::accessDenied, earlierSet},
      {"the note cannot record that the new set is in place", 8, ERROR_DISK_FULL, nullptr, Outcome::diskFull, earlierSet},
      {"a new picture cannot take its name, nor an earlier one its own again", 7, ERROR_ACCESS_DENIED, L"报价单-长图-2.jpg",
       Outcome::accessDenied, earlierButOne},
      {"an earlier picture cannot be removed once the new set is in place", 10, ERROR_ACCESS_DENIED, nullptr, Outcome::made,
       newSet},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    driver::TempFolder pictures(L"商品图片");
    ASSERT_TRUE(list_fixture::writeProducts(pictures.path(), three));
    driver::writeBytes(pictures / L"报价单.html", list_fixture::filledPage(three));
    const std::wstring set = pictures / setFolder;
    const PlantedSet planted = plantSet(set);
    app::pictures::Made made = madeHere(pictures.path(), placing_steps::calls(c.failing, c.error, c.onto ? c.onto : L""));
    EXPECT_EQ(made.outcome, c.outcome);
    if (c.outcome == Outcome::held) {
      EXPECT_EQ(made.held, L"报价单-02.jpg");
    }
    std::map<std::wstring, std::string> after = withoutTheSellers(set, planted);
    switch (c.after) {
      case earlierSet:
        EXPECT_EQ(after, planted.earlier) << "nothing beside it";
        EXPECT_TRUE(made.astray.empty() && made.placedNew.empty() && !made.unsettled) << "said to be as it was";
        break;
      case newSet: {
        EXPECT_EQ(made.numbered, 1u);
        EXPECT_EQ(made.longParts, 1u);
        // The earlier picture left under a temporary name goes with the next run.
        std::erase_if(after, [](const auto& f) { return f.first.ends_with(L".tmp"); });
        EXPECT_EQ(namesOf(after), (std::vector<std::wstring>{L"报价单-01.jpg", L"报价单-长图.jpg"}));
        break;
      }
      case earlierButOne: {
        // Said as it is: the one earlier picture under the name it has now, the others in place.
        std::wstring now;
        for (const auto& [name, bytes] : after)
          if (bytes == planted.earlier.at(L"报价单-长图-2.jpg") && name != L"报价单-长图-2.jpg") now = name;
        ASSERT_FALSE(now.empty());
        const std::vector<std::pair<std::wstring, std::wstring>> astray = {{L"报价单-长图-2.jpg", now}};
        EXPECT_EQ(made.astray, astray);
        EXPECT_TRUE(made.placedNew.empty());
        EXPECT_FALSE(made.lastRunsSet);
        EXPECT_TRUE(names(wide(app::told::picturesMade(made, pictures.path())), {L"报价单-长图-2.jpg", now}));
        for (const auto& [name, bytes] : planted.earlier)
          if (name != L"报价单-长图-2.jpg") {
            EXPECT_EQ(after[name], bytes) << driver::utf8(name);
          }
        EXPECT_FALSE(after.contains(L"报价单-长图-2.jpg"));
        // A run while it still cannot go back makes nothing, and says so again.
        made = madeHere(pictures.path(), placing_steps::calls(0, ERROR_ACCESS_DENIED, L"报价单-长图-2.jpg"));
        EXPECT_EQ(made.outcome, Outcome::accessDenied);
        EXPECT_EQ(made.astray, astray);
        EXPECT_TRUE(made.lastRunsSet) << "said to be what the run before left";
        EXPECT_TRUE(names(wide(app::told::picturesMade(made, pictures.path())), {L"报价单-长图-2.jpg", now}));
        EXPECT_EQ(withoutTheSellers(set, planted), after);
        // The next run's first step puts it back.
        EXPECT_EQ(app::pictures::PictureSet(L"\\\\?\\" + set, {}).left().kind, app::pictures::SetFailure::none);
        EXPECT_EQ(withoutTheSellers(set, planted), planted.earlier);
        break;
      }
    }
    // And the next run makes the new set whole, nothing else beside the seller's files.
    made = madeHere(pictures.path(), {});
    EXPECT_EQ(made.outcome, app::pictures::Made::Outcome::made);
    EXPECT_EQ(namesOf(withoutTheSellers(set, planted)), (std::vector<std::wstring>{L"报价单-01.jpg", L"报价单-长图.jpg"}));
  }
}


// The limits set small, in this process: a picture over the byte limit cut shorter (Wine's
// encoder ignores the quality, so there only the cut makes it smaller), a row alone over it drawn
// smaller, the long picture in parts within its rows and bytes, each part after the first with
// the header at its top; every product's picture found whole in one picture, in the page's order.
TEST(ListPictures, TheLimitsCutThePicturesShorterAndTheLongOneIntoParts) {
  const std::vector<Product> all = products();
  driver::TempFolder pictures(L"商品图片");
  ASSERT_TRUE(list_fixture::writeProducts(pictures.path(), all));
  driver::writeBytes(pictures / L"报价单.html", list_fixture::filledPage(all));
  const std::wstring set = pictures / setFolder;
  const std::vector<std::size_t> order = {0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11};
  struct Case {
    const char* what;
    app::pictures::Limits limits;
    bool morePictures;  // than the program's limits make
    bool tallRowSmaller = false;  // the row of the 200x3000 picture, alone in a picture, drawn smaller
  } cases[] = {
      {"the program's limits", {}, false},
      {"at most 40 KB a picture: the tall row alone over it", {.largest = 40000}, true, true},
      {"at most 16 KB a picture", {.largest = 16000}, true, true},
      {"at most 2000 pixels a part of the long picture", {.longestPart = 2000}, false},
      {"at most 150 KB a part of the long picture", {.largest = 60000, .largestPart = 150000}, true},
  };
  std::size_t programs = 0;
  int tallRow = 0;  // the rows the 200x3000 picture takes
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    app::pictures::Made made = madeHere(pictures.path(), {}, c.limits);
    ASSERT_EQ(made.outcome, app::pictures::Made::Outcome::made);
    std::vector<std::wstring> numbered, parts;
    for (const std::wstring& n : jpegsIn(set)) (n.starts_with(L"报价单-长图") ? parts : numbered).push_back(n);
    EXPECT_EQ(numbered.size(), made.numbered);
    EXPECT_EQ(parts.size(), made.longParts);
    if (!programs) programs = numbered.size();
    if (c.morePictures) {
      EXPECT_GT(numbered.size(), programs);
    }
    std::vector<std::size_t> seen, seenInParts;
    for (const std::wstring& n : numbered) {
      SCOPED_TRACE(driver::utf8(n));
      EXPECT_LE(driver::readBytes(set + L"\\" + n)->size(), c.limits.largest);
      std::optional<list_fixture::Decoded> d = list_fixture::decode(set + L"\\" + n);
      ASSERT_TRUE(d);
      EXPECT_EQ(d->width, 750);
      EXPECT_LE(d->height, c.limits.tallest);
      for (const Seen& s : coloursIn(*d, all)) {
        seen.push_back(s.product);
        if (s.product != 3) continue;
        if (!tallRow) tallRow = s.bottom - s.top;
        if (c.tallRowSmaller) {
          EXPECT_LT(s.bottom - s.top, tallRow * 9 / 10);
        }
      }
    }
    EXPECT_EQ(seen, order);
    for (std::size_t i = 0; i < parts.size(); ++i) {
      SCOPED_TRACE(driver::utf8(parts[i]));
      EXPECT_EQ(parts[i], parts.size() == 1 ? L"报价单-长图.jpg" : L"报价单-长图-" + std::to_wstring(i + 1) + L".jpg");
      EXPECT_LE(driver::readBytes(set + L"\\" + parts[i])->size(), c.limits.largestPart);
      std::optional<list_fixture::Decoded> d = list_fixture::decode(set + L"\\" + parts[i]);
      ASSERT_TRUE(d);
      EXPECT_LE(d->height, c.limits.longestPart);
      if (i > 0) {
        EXPECT_TRUE(list_fixture::alike(d->at(30, 4), 0xF0F0F0, 6)) << "the header at the top";
      }
      for (const Seen& s : coloursIn(*d, all)) seenInParts.push_back(s.product);
    }
    EXPECT_EQ(seenInParts, order);
    if (parts.size() > 1) {
      EXPECT_TRUE(names(wide(app::told::picturesMade(made, pictures.path())), {L"报价单-长图-1.jpg", parts.back()}));
    }
  }
}


// Photos stored as the camera took them, with the EXIF orientation that says how they are to be
// shown (each of the eight, in either byte order), on the real program: each drawn upright, its
// colours where the upright picture has them, as wide as the upright one is. One without an Exif
// segment, and one whose orientation is no orientation, as stored.
TEST(ListPictures, APhotoStoredSidewaysIsDrawnUpright) {
  constexpr int w = 240, h = 120;
  const std::uint32_t quarters[2][2] = {{0xFF0000, 0x00B000}, {0x0000FF, 0xFF00FF}};  // the upright picture's, by row and column
  // Where the stored picture's first row and first column are shown, as EXIF says for each
  // orientation (0: no Exif segment).
  struct Turn {
    int orientation;
    char firstRow, firstColumn;  // top, bottom, left, right
  } turns[] = {{1, 't', 'l'}, {2, 't', 'r'}, {3, 'b', 'r'}, {4, 'b', 'l'}, {5, 'l', 't'}, {6, 'r', 't'},
               {7, 'r', 'b'}, {8, 'l', 'b'}, {0, 't', 'l'}, {9, 't', 'l'}};
  driver::PicturesAndProgram scene({});
  auto& [shell, pictures, run] = scene;
  std::vector<Product> shown;
  for (const Turn& t : turns) {
    const bool across = t.firstRow == 'l' || t.firstRow == 'r';
    const int sw = across ? h : w, sh = across ? w : h;
    // The stored pixel at sx, sy: the upright picture's where it is shown.
    auto stored = [&](int sx, int sy) {
      int x = across ? (t.firstRow == 'l' ? sy : w - 1 - sy) : (t.firstColumn == 'l' ? sx : w - 1 - sx);
      int y = across ? (t.firstColumn == 't' ? sx : h - 1 - sx) : (t.firstRow == 't' ? sy : h - 1 - sy);
      return quarters[y >= h / 2][x >= w / 2];
    };
    std::wstring name = L"朝向" + std::to_wstring(t.orientation) + L".jpg";
    ASSERT_TRUE(list_fixture::writePixels(pictures / name, GUID_ContainerFormatJpeg, sw, sh, stored));
    std::optional<std::string> jpeg = driver::readBytes(pictures / name);
    ASSERT_TRUE(jpeg);
    if (t.orientation) driver::writeBytes(pictures / name, list_fixture::withOrientation(*jpeg, t.orientation, t.orientation % 2 == 0));
    shown.push_back({name, &GUID_ContainerFormatJpeg, sw, sh, 0, "样品" + std::to_string(t.orientation), "1元", "1"});
  }
  driver::writeBytes(pictures / L"报价单.html", list_fixture::filledPage(shown));
  std::wstring said = makePictures(run, pictures.path());
  ASSERT_TRUE(saysMade(said, pictures / setFolder));

  // The photos' places, top to bottom through the numbered pictures: the rows where their colours are.
  auto isPhoto = [&](std::uint32_t c) {
    for (const auto& row : quarters)
      for (std::uint32_t q : row)
        if (list_fixture::alike(c, q, 60)) return true;
    return false;
  };
  struct Box {
    std::wstring picture;
    int left, top, right, bottom;
  };
  std::vector<Box> boxes;
  std::vector<std::optional<list_fixture::Decoded>> decoded;
  for (const std::wstring& n : jpegsIn(pictures / setFolder)) {
    if (n.starts_with(L"报价单-长图")) continue;
    std::optional<list_fixture::Decoded> d = list_fixture::decode(pictures / setFolder + L"\\" + n);
    ASSERT_TRUE(d);
    for (int y = 0; y < d->height; ++y) {
      int left = d->width, right = -1;
      for (int x = 0; x < d->width; ++x)
        if (isPhoto(d->at(x, y))) left = std::min(left, x), right = std::max(right, x);
      if (right - left < 20) continue;
      // A row or two where two colours of one photo blend belongs to it.
      if (boxes.empty() || boxes.back().picture != n || boxes.back().bottom < y - 4) boxes.push_back({n, left, y, right, y});
      Box& b = boxes.back();
      b.left = std::min(b.left, left), b.right = std::max(b.right, right), b.bottom = y;
    }
    decoded.push_back(std::move(d));
    for (Box& b : boxes)
      if (b.picture == n) {
        SCOPED_TRACE(driver::utf8(n));
        const list_fixture::Decoded& picture = *decoded.back();
        std::size_t i = static_cast<std::size_t>(&b - &boxes[0]);
        if (i >= shown.size()) continue;
        SCOPED_TRACE(driver::utf8(shown[i].file));
        int bw = b.right - b.left + 1, bh = b.bottom - b.top + 1;
        EXPECT_NEAR(bw, 2 * bh, 6) << "as wide as the upright picture";
        for (int row = 0; row < 2; ++row)
          for (int column = 0; column < 2; ++column)
            EXPECT_TRUE(list_fixture::alike(picture.at(b.left + bw * (1 + 2 * column) / 4, b.top + bh * (1 + 2 * row) / 4),
                                            quarters[row][column], 60))
                << "row " << row << ", column " << column;
      }
  }
  EXPECT_EQ(boxes.size(), shown.size());
  EXPECT_NE(run.close(), STILL_ACTIVE);
}


// A keyboard user on the real program: from the folder field Tab reaches the button after 按钮10
// and 按钮7, Enter starts the run, and after its message the focus is on the button again.
TEST(ListPictures, TheButtonIsReachedWithTabAndPressedWithEnter) {
  const std::vector<Product> all = products(), three(all.begin(), all.begin() + 3);
  driver::PicturesAndProgram scene({});
  auto& [shell, pictures, run] = scene;
  ASSERT_TRUE(list_fixture::writeProducts(pictures.path(), three));
  driver::writeBytes(pictures / L"报价单.html", list_fixture::filledPage(three));
  run.activate();
  HWND field = run.named("编辑框_目录名称");
  run.paste(field, pictures.path());
  EXPECT_TRUE(driver::waitFor([&] { return run.focused() == field; }, driver::loadedMachineMs, L"the focus in the folder field"));
  for (const char* next : {"按钮10", "按钮7", "按钮_生成报价单图片"}) {
    run.press(run.focused(), VK_TAB);
    EXPECT_TRUE(driver::waitFor([&] { return run.focused() == run.named(next); }, driver::loadedMachineMs, L"the focus moved on"))
        << next;
  }
  HWND button = run.named("按钮_生成报价单图片");
  run.press(button, VK_RETURN);
  HWND box = run.messageBox();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(saysMade(ProgramRun::textOf(box), pictures / setFolder));
  run.ok(box);
  run.activate();
  EXPECT_TRUE(driver::waitFor([&] { return run.focused() == button; }, driver::loadedMachineMs, L"the focus on the button again"))
      << "focus on id " << GetDlgCtrlID(run.focused());
  EXPECT_NE(run.close(), STILL_ACTIVE);
}

}  // namespace
