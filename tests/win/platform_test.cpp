// The Win32 platform on the real file system, dialogs, clipboard and shell.
#include "app/win32_platform.h"
#include "app/win/handles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/win/driver.h"
#include "tests/win/text_support.h"

namespace {

using driver::TempFolder;
using pricelist::FileContent;
using pricelist::listedAttributes;
using pricelist::WriteFailure;
using testing_support::gbk;
using testing_support::lossy;
using testing_support::sorted;

const FileContent missing{FileContent::State::missing, {}};
const FileContent unreadable{FileContent::State::unreadable, {}};
FileContent read(std::string bytes) { return {FileContent::State::read, std::move(bytes)}; }
// What a reading found, without when the file was last written.
FileContent timeless(FileContent c) {
  c.written = 0;
  return c;
}
// The page written over whatever is there now, as a build does after reading it.
WriteFailure writeOver(app::Win32Platform& platform, const std::string& path, const std::string& bytes) {
  return platform.writeFile(path, bytes, platform.readFile(path)).failure;
}
WriteFailure writeOver(app::Win32Platform&& platform, const std::string& path, const std::string& bytes) {
  return writeOver(platform, path, bytes);
}
std::string patternOf(const std::wstring& folder) { return gbk(folder) + "\\*.*"; }

std::wstring wide(const std::u16string& s) { return {s.begin(), s.end()}; }

std::vector<std::wstring> listed(app::Win32Platform& platform, const std::string& pattern) {
  std::vector<std::wstring> names;
  for (const std::u16string& name : platform.listFiles(pattern, listedAttributes)) names.push_back(wide(name));
  return names;
}

void makeFile(const std::wstring& path, DWORD attributes = 0) {
  driver::writeBytes(path, "picture");
  if (attributes) SetFileAttributesW(path.c_str(), attributes);
}

// Every kind of file is listed once, by its bare name; folders never.
TEST(PlatformListFiles, ListsEveryFileAndNoFolder) {
  TempFolder folder;
  struct Entry {
    std::wstring name;
    DWORD attributes;
  };
  const std::vector<Entry> files = {
      {L"图片.jpg", 0},
      {L"a.b.jpg", 0},
      {L".jpg", 0},
      {L"a&b.jpg", 0},
      {L"50%.jpg", 0},
      {L"#1.jpg", 0},
      {L"with  spaces .jpg", 0},
      {L"\U0001F600.jpg", 0},  // a character GBK lacks
      {L"€.jpg", 0},
      {L"乗.jpg", 0},  // its GBK trail byte is a backslash
      {L"noextension", 0},
      {L"hidden.jpg", FILE_ATTRIBUTE_HIDDEN},
      {L"system.jpg", FILE_ATTRIBUTE_SYSTEM},
      {L"readonly.jpg", FILE_ATTRIBUTE_READONLY},
      {L"archive.jpg", FILE_ATTRIBUTE_ARCHIVE},
      {L"plain.jpg", FILE_ATTRIBUTE_NORMAL},
      {L"all.jpg", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE},
  };
  for (const Entry& file : files) makeFile(folder / file.name, file.attributes);
  CreateDirectoryW((folder / L"sub.jpg").c_str(), nullptr);
  makeFile(folder / L"sub.jpg\\inside.jpg");
  CreateDirectoryW((folder / L"hidden folder").c_str(), nullptr);
  SetFileAttributesW((folder / L"hidden folder").c_str(), FILE_ATTRIBUTE_HIDDEN);

  app::Win32Platform platform;
  std::vector<std::wstring> names = listed(platform, patternOf(folder.path()));

  std::multiset<std::wstring> expected;
  for (const Entry& file : files) expected.insert(file.name);
  EXPECT_EQ(std::multiset<std::wstring>(names.begin(), names.end()), expected);
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), app::ExplorerLess{}));
}

TEST(PlatformListFiles, ComeInExplorersOrder) {
  TempFolder folder;
  // Windows puts "a.png" before "a9.png" and Wine after it; these names sort alike on both.
  for (const wchar_t* name : {L"b.png", L"10.png", L"Ab.png", L"2.png", L"1.png", L"图片.png", L"a10.png", L"a9.png"})
    makeFile(folder / name);
  app::Win32Platform platform;
  EXPECT_EQ(listed(platform, patternOf(folder.path())),
            (std::vector<std::wstring>{L"1.png", L"2.png", L"10.png", L"a9.png", L"a10.png", L"Ab.png", L"b.png",
                                       L"图片.png"}));
}

TEST(PlatformListFiles, NothingWhereNothingIsListed) {
  TempFolder folder;
  CreateDirectoryW((folder / L"only a folder").c_str(), nullptr);
  app::Win32Platform platform;
  for (const std::string& pattern : {patternOf(folder.path()), patternOf(folder / L"missing"),
                                     patternOf(folder / L"missing\\deeper")})
    EXPECT_TRUE(platform.listFiles(pattern, listedAttributes).empty()) << pattern;
}

TEST(PlatformToGbk, GivesTheBytesAndSaysWhenOneIsMissing) {
  struct Case {
    std::u16string name;
    std::string bytes;  // when lossless
    bool lossless;
  };
  const Case cases[] = {
      {u"a.jpg", "a.jpg", true},
      {u"图片.jpg", "\xCD\xBC\xC6\xAC.jpg", true},
      {u"乗", "\x81\x5C", true},
      {u"€", "\x80", true},
      {u"", "", true},
      {u"\U0001F600.jpg", "", false},
      {u"¥", "", false},  // no best fit to a backslash or a Y
      {u"©.jpg", "", false},
  };
  app::Win32Platform platform;
  for (const Case& c : cases) {
    bool lossless = !c.lossless;
    std::string bytes = platform.toGbk(c.name, lossless);
    EXPECT_EQ(lossless, c.lossless) << gbk(wide(c.name));
    if (c.lossless) {
      EXPECT_EQ(bytes, c.bytes);
    }
  }
}

TEST(PlatformFolderExists, OnlyForFolders) {
  TempFolder folder;
  makeFile(folder / L"file.jpg");
  struct Case {
    std::string path;
    bool exists;
  };
  const Case cases[] = {
      {gbk(folder.path()), true},
      {gbk(folder.path()) + "\\", true},
      {gbk(folder / L"file.jpg"), false},
      {gbk(folder / L"missing"), false},
      {"", false},
  };
  app::Win32Platform platform;
  for (const Case& c : cases) EXPECT_EQ(platform.folderExists(c.path), c.exists) << c.path;
}

// The page as the program addresses it: the folder field's text, which ends in a backslash, then
// another backslash and the page's name.
struct PageFolder {
  TempFolder folder;
  std::wstring page = folder / L"报价单.html";
  std::string path = gbk(folder.path()) + "\\\\报价单.html";

  std::vector<std::wstring> entries() const { return driver::entries(folder.path()); }
};

const std::vector<std::wstring> onlyThePage = {L"报价单.html"};

TEST(PlatformWriteFile, PutsTheBytesThereExactly) {
  std::string everyByte;
  for (int b = 0; b < 256; ++b) everyByte += static_cast<char>(b);
  const std::string contents[] = {"", "<html>\r\n价目表\r\n</html>", everyByte, std::string(3 << 20, 'x')};
  for (const std::string& bytes : contents) {
    PageFolder f;
    EXPECT_EQ(writeOver(app::Win32Platform(), f.path, bytes), WriteFailure::none);
    EXPECT_EQ(driver::readBytes(f.page), bytes);
    EXPECT_EQ(f.entries(), onlyThePage);
  }
}

TEST(PlatformWriteFile, ReplacesAnEarlierPageWhole) {
  PageFolder f;
  driver::writeBytes(f.page, std::string(10000, 'o'));
  SetFileAttributesW(f.page.c_str(), FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ(writeOver(app::Win32Platform(), f.path, "new"), WriteFailure::none);
  EXPECT_EQ(driver::readBytes(f.page), "new");
  EXPECT_EQ(f.entries(), onlyThePage);
  EXPECT_NE(GetFileAttributesW(f.page.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u) << "hidden by the user, it stays so";
}

// Each mark the user may have put on the page and the replace keeps, alone and together: hidden,
// system, not content indexed. A read-only page is not replaced at all (AReadOnlyPageIsRefusedAndKept),
// and keeps the marks it has beside that one. What the file system took of the marks is what the
// page must carry.
TEST(PlatformWriteFile, AReplacedPageKeepsTheMarksTheUserPutOnIt) {
  constexpr DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  const struct {
    const char* what;
    DWORD marks;
    WriteFailure outcome;
  } cases[] = {
      {"none", FILE_ATTRIBUTE_NORMAL, WriteFailure::none},
      {"hidden", FILE_ATTRIBUTE_HIDDEN, WriteFailure::none},
      {"system", FILE_ATTRIBUTE_SYSTEM, WriteFailure::none},
      {"not content indexed", FILE_ATTRIBUTE_NOT_CONTENT_INDEXED, WriteFailure::none},
      {"all three", kept, WriteFailure::none},
      {"hidden and archive", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE, WriteFailure::none},
      {"read-only and hidden", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN, WriteFailure::accessDenied},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PageFolder f;
    driver::writeBytes(f.page, "earlier page");
    ASSERT_TRUE(SetFileAttributesW(f.page.c_str(), c.marks));
    const DWORD before = GetFileAttributesW(f.page.c_str());
    EXPECT_EQ(writeOver(app::Win32Platform(), f.path, "new page"), c.outcome);
    const bool replaced = c.outcome == WriteFailure::none;
    EXPECT_EQ(driver::readBytes(f.page), replaced ? "new page" : "earlier page");
    EXPECT_EQ(f.entries(), onlyThePage);
    const DWORD after = GetFileAttributesW(f.page.c_str());
    EXPECT_EQ(after & kept, before & kept);
    EXPECT_EQ(after & FILE_ATTRIBUTE_READONLY, before & FILE_ATTRIBUTE_READONLY);
    SetFileAttributesW(f.page.c_str(), FILE_ATTRIBUTE_NORMAL);  // so that the folder can go
  }
  PageFolder f;
  EXPECT_EQ(writeOver(app::Win32Platform(), f.path, "new page"), WriteFailure::none);
  EXPECT_EQ(GetFileAttributesW(f.page.c_str()) & (kept | FILE_ATTRIBUTE_READONLY), 0u) << "a first page has none";
}

// Word keeps the page open while the user edits it; the page must then stay as it was.
TEST(PlatformWriteFile, APageHeldByAnotherProgramIsInUse) {
  // Whatever it shares: sharing deleting too would let the replace go through under it.
  for (const wchar_t* share : {L"none", L"r", L"rw", L"rwd", L"d"}) {
    SCOPED_TRACE(gbk(share));
    PageFolder f;
    driver::writeBytes(f.page, "earlier page");
    driver::Process holder(driver::tool(L"hold_file"), {f.page, share}, true);
    ASSERT_EQ(holder.readLine(), "ready");

    EXPECT_EQ(writeOver(app::Win32Platform(), f.path, "new page"), WriteFailure::inUse);
    holder.closeInput();
    EXPECT_EQ(holder.wait(), 0u);
    EXPECT_EQ(driver::readBytes(f.page), "earlier page");
    EXPECT_EQ(f.entries(), onlyThePage);
  }
}

TEST(PlatformWriteFile, AReadOnlyPageIsRefusedAndKept) {
  PageFolder f;
  driver::writeBytes(f.page, "earlier page");
  SetFileAttributesW(f.page.c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(writeOver(app::Win32Platform(), f.path, "new page"), WriteFailure::accessDenied);
  EXPECT_EQ(driver::readBytes(f.page), "earlier page");
  EXPECT_NE(GetFileAttributesW(f.page.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  EXPECT_EQ(f.entries(), onlyThePage);
}

// A first page, read as missing with nothing beside it: what comes to its name between the reading
// and the write is not replaced, and says what it is; the folder keeps no copy of the write. Also
// when a copy that writers leave was there at the reading (which has the write look again), and
// when the reading took what a listing of the folder had just seen.
TEST(PlatformWriteFile, WhatComesWhereNoPageWasIsNotReplaced) {
  struct Case {
    const char* what;
    bool copyBeside;  // a killed build's part of a copy beside the page when it is read
    bool folder;      // a folder comes, not a page
    WriteFailure expected;
  };
  const Case cases[] = {
      {"a page comes", false, false, WriteFailure::changedMeanwhile},
      {"a folder comes", false, true, WriteFailure::folderInTheWay},
      {"a page comes, a copy beside", true, false, WriteFailure::changedMeanwhile},
      {"a folder comes, a copy beside", true, true, WriteFailure::folderInTheWay},
  };
  for (const Case& c : cases)
    for (bool listedFirst : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (listedFirst ? ", listed first" : ""));
      PageFolder f;
      // Of a process that cannot be running: ids are multiples of 4.
      const std::wstring part = f.folder / L"报价单.html.4294967293-0.part.tmp";
      if (c.copyBeside) driver::writeBytes(part, "part of a killed build's page");
      app::Win32Platform platform;
      if (listedFirst) platform.listFiles(gbk(f.folder.path()) + "\\*.*", listedAttributes);
      pricelist::FileContent read = platform.readFile(f.path);
      ASSERT_EQ(read.state, pricelist::FileContent::State::missing);
      if (c.folder)
        ASSERT_TRUE(CreateDirectoryW(f.page.c_str(), nullptr));
      else
        driver::writeBytes(f.page, "another writer's page");
      EXPECT_EQ(platform.writeFile(f.path, "this build's page", read).failure, c.expected);
      if (!c.folder) {
        EXPECT_EQ(driver::readBytes(f.page), "another writer's page");
      }
      std::vector<std::wstring> left = f.entries();
      std::erase(left, L"报价单.html");
      if (c.copyBeside) std::erase(left, part.substr(part.find_last_of(L'\\') + 1));
      EXPECT_TRUE(left.empty()) << gbk(left.empty() ? std::wstring() : left[0]);
      if (c.folder) RemoveDirectoryW(f.page.c_str());
    }
}

// A build killed in the replace, after the earlier page was gone, left its whole copy: that is
// the page, read as such also right after a listing of the folder, and the write that follows
// puts the new page in its place and clears the copy away.
TEST(PlatformReadFile, AKilledBuildsWholeCopyIsThePage) {
  for (bool listedFirst : {false, true}) {
    SCOPED_TRACE(listedFirst ? "listed first" : "not listed");
    PageFolder f;
    // Of a process that cannot be running: ids are multiples of 4.
    driver::writeBytes(f.folder / L"报价单.html.4294967293-0.tmp", "a killed build's page");
    driver::writeBytes(f.folder / L"1.png", "picture");
    app::Win32Platform platform;
    if (listedFirst) platform.listFiles(gbk(f.folder.path()) + "\\*.*", listedAttributes);
    pricelist::FileContent read = platform.readFile(f.path);
    EXPECT_EQ(read.state, FileContent::State::read);
    EXPECT_EQ(read.bytes, "a killed build's page");
    EXPECT_TRUE(read.leftByAKilledBuild);
    EXPECT_EQ(platform.writeFile(f.path, "new page", read).failure, WriteFailure::none);
    EXPECT_EQ(driver::readBytes(f.page), "new page");
    EXPECT_EQ(sorted(f.entries()), sorted({L"1.png", L"报价单.html"}));
  }
}

TEST(PlatformWriteFile, AFolderThatIsGoneIsMissing) {
  TempFolder folder;
  std::string path = gbk(folder / L"deleted") + "\\\\报价单.html";
  EXPECT_EQ(writeOver(app::Win32Platform(), path, "page"), WriteFailure::folderMissing);
  EXPECT_TRUE(driver::entries(folder.path()).empty());
}

TEST(PlatformReadFile, MissingOnlyWhenThereIsNoSuchFile) {
  PageFolder f;
  app::Win32Platform platform;
  EXPECT_EQ(timeless(platform.readFile(f.path)), missing);
  EXPECT_EQ(timeless(platform.readFile(gbk(f.folder / L"missing") + "\\\\报价单.html")), missing);

  const std::string bytes("page\0\r\n", 7);
  driver::writeBytes(f.page, bytes);
  EXPECT_EQ(timeless(platform.readFile(f.path)), read(bytes));

  // Read sharing lets it be read; a holder that does not share it leaves a page of unknown content.
  struct Case {
    const wchar_t* share;
    FileContent content;
  };
  for (const Case& c : {Case{L"r", read(bytes)}, Case{L"rwd", read(bytes)}, Case{L"none", unreadable},
                        Case{L"d", unreadable}, Case{L"w", unreadable}}) {
    driver::Process holder(driver::tool(L"hold_file"), {f.page, c.share}, true);
    ASSERT_EQ(holder.readLine(), "ready");
    EXPECT_EQ(timeless(platform.readFile(f.path)), c.content) << gbk(c.share);
  }
}

// The kept copy of an earlier page: a new file or none, never one that was there.
TEST(PlatformCreateFile, MakesANewFileAndNeverTouchesOneThatIsThere) {
  TempFolder folder(L"商品图片");
  app::Win32Platform platform;
  std::string copies = gbk(folder / L"报价单备份");
  EXPECT_EQ(platform.makeFolder(copies), pricelist::FolderMade::made);
  EXPECT_EQ(platform.makeFolder(copies), pricelist::FolderMade::existed);
  std::string path = copies + "\\报价单-20261221-090507.html";
  std::string bytes("<html>\0\r\n价目表</html>", 22);
  EXPECT_EQ(platform.createFile(path, bytes), pricelist::Created::made);
  EXPECT_EQ(driver::readBytes(folder / L"报价单备份\\报价单-20261221-090507.html"), bytes);
  EXPECT_EQ(platform.createFile(path, "other"), pricelist::Created::exists);
  EXPECT_EQ(driver::readBytes(folder / L"报价单备份\\报价单-20261221-090507.html"), bytes);

  EXPECT_EQ(platform.createFile(gbk(folder / L"gone") + "\\x.html", "x"), pricelist::Created::failed);
  driver::writeBytes(folder / L"file", "a file");
  EXPECT_EQ(platform.makeFolder(gbk(folder / L"file")), pricelist::FolderMade::notAFolder);
  EXPECT_EQ(platform.makeFolder(gbk(folder / L"gone\\deeper")), pricelist::FolderMade::failed);
  EXPECT_EQ(driver::entries(folder.path()), (std::vector<std::wstring>{L"file", L"报价单备份"}));
}

TEST(PlatformLocalTime, IsTheSystemsLocalTime) {
  auto seconds = [](const SYSTEMTIME& t) {
    FILETIME f;
    SystemTimeToFileTime(&t, &f);
    return (ULARGE_INTEGER{{f.dwLowDateTime, f.dwHighDateTime}}.QuadPart) / 10000000;
  };
  SYSTEMTIME before, after;
  GetLocalTime(&before);
  pricelist::LocalTime t = app::Win32Platform().localTime();
  GetLocalTime(&after);
  SYSTEMTIME given{};
  given.wYear = static_cast<WORD>(t.year);
  given.wMonth = static_cast<WORD>(t.month);
  given.wDay = static_cast<WORD>(t.day);
  given.wHour = static_cast<WORD>(t.hour);
  given.wMinute = static_cast<WORD>(t.minute);
  given.wSecond = static_cast<WORD>(t.second);
  EXPECT_GE(seconds(given), seconds(before));
  EXPECT_LE(seconds(given), seconds(after));
}

// A window of the test's own, as the program's main window owns the clipboard.
struct Window {
  HWND hwnd = CreateWindowExW(0, L"STATIC", L"owner", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ~Window() { DestroyWindow(hwnd); }
};

// Notes what the platform asks of the window around a dialog.
struct TestOwner final : app::DialogOwner {
  explicit TestOwner(HWND h = nullptr) : hwnd(h) {}
  HWND hwnd;
  bool beforeOpen = false, afterClose = false;
  HWND window() const override { return hwnd; }
  void beforeModal() override { beforeOpen = !afterClose; }
  void afterModal() override { afterClose = beforeOpen; }
  void focusField(pricelist::Field) override {}
};

TEST(PlatformSetClipboard, AnotherProgramReadsTheTextBack) {
  struct Case {
    std::string text;
    std::wstring expected;
  };
  const Case cases[] = {
      {"<td><img src=\"图片.jpg\" width=\"100\"  /></td>\r\n  </tr>",
       L"<td><img src=\"图片.jpg\" width=\"100\"  /></td>\r\n  </tr>"},
      {"一\r\n二\r\n", L"一\r\n二\r\n"},
      {"", L""},
  };
  driver::Exclusive clipboard(L"clipboard");
  Window owner;
  app::Win32Platform platform;
  TestOwner dialogOwner{owner.hwnd};
  platform.setOwner(&dialogOwner);
  for (const Case& c : cases) {
    EXPECT_TRUE(platform.setClipboard(c.text));
    driver::Process reader(driver::tool(L"read_clipboard"), {}, true);
    EXPECT_EQ(reader.wait(), 0u) << c.text;  // its few bytes wait in the pipe
    std::string bytes = reader.readAll();
    EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t)),
              c.expected);
  }
}

// Wine keeps the icon's place in every box and leaves it empty when there is no icon.
bool showsIcon(HWND w) {
  return driver::classOf(w) == L"Static" && IsWindowVisible(w) &&
         (GetWindowLongW(w, GWL_STYLE) & SS_TYPEMASK) == SS_ICON && SendMessageW(w, STM_GETICON, 0, 0) != 0;
}

// Messages and questions: the text, "提示" as title, no icon, the right buttons; the window is
// brought up to date before the box opens.
TEST(PlatformMessageBoxes, ShowTheTextAndTheButtonsOnly) {
  struct Case {
    bool question;
    std::set<int> buttons;
    int press;
    bool answer;
  };
  const Case cases[] = {
      {false, {IDOK}, IDOK, false},
      {true, {IDYES, IDNO}, IDYES, true},
      {true, {IDYES, IDNO}, IDNO, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.press);
    TestOwner owner;
    app::Win32Platform platform;
    platform.setOwner(&owner);
    bool answer = false;
    std::thread modal([&] {
      if (c.question)
        answer = platform.ask("要替换吗？\r\n第二行");
      else
        platform.message("复制成功！直接黏贴到网店即可！");
    });
    HWND box = driver::waitForTopWindow(GetCurrentProcessId(), L"#32770", L"提示");
    EXPECT_TRUE(owner.beforeOpen);
    if (box) {
      EXPECT_EQ(driver::messageText(box),
                c.question ? L"要替换吗？\r\n第二行" : L"复制成功！直接黏贴到网店即可！");
      EXPECT_EQ(driver::visibleButtons(box), c.buttons);
      EXPECT_EQ(driver::descendant(box, showsIcon), nullptr);
      driver::pressButton(box, c.press);
    }
    modal.join();
    EXPECT_TRUE(owner.afterClose);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(answer, c.answer);
  }
}

// The question with three buttons: Yes is the default, and Esc and the close box are Cancel,
// which leaves everything as it was.
TEST(PlatformMessageBoxes, AskWithThreeButtons) {
  enum How { press, escape, closeBox };
  struct Case {
    How how;
    int button;
    pricelist::Answer answer;
  };
  const Case cases[] = {
      {press, IDYES, pricelist::Answer::yes},   {press, IDNO, pricelist::Answer::no},
      {press, IDCANCEL, pricelist::Answer::cancel}, {escape, 0, pricelist::Answer::cancel},
      {closeBox, 0, pricelist::Answer::cancel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.how) * 10 + c.button);
    TestOwner owner;
    app::Win32Platform platform;
    platform.setOwner(&owner);
    pricelist::Answer answer = pricelist::Answer::yes;
    std::thread modal([&] { answer = platform.askYesNoCancel("怎么办？\r\n点“是”：保留"); });
    HWND box = driver::waitForTopWindow(GetCurrentProcessId(), L"#32770", L"提示");
    EXPECT_TRUE(owner.beforeOpen);
    if (box) {
      EXPECT_EQ(driver::messageText(box), L"怎么办？\r\n点“是”：保留");
      EXPECT_EQ(driver::visibleButtons(box), (std::set<int>{IDYES, IDNO, IDCANCEL}));
      EXPECT_EQ(GetWindowLongW(GetDlgItem(box, IDYES), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
      EXPECT_EQ(driver::descendant(box, showsIcon), nullptr);
      if (c.how == press) {
        driver::pressButton(box, c.button);
      } else if (c.how == escape) {
        HWND focus = GetDlgItem(box, IDYES);
        PostMessageW(focus, WM_KEYDOWN, VK_ESCAPE, 0);
        PostMessageW(focus, WM_KEYUP, VK_ESCAPE, 0);
      } else {
        PostMessageW(box, WM_CLOSE, 0, 0);
      }
    }
    modal.join();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(answer, c.answer);
  }
}

// What the user does in the folder dialog, and what the program gets from it.
TEST(PlatformPickFolder, GivesTheChosenFolderOrNothing) {
  TempFolder chinese(L"商品图片");
  TempFolder emoji(L"图片\U0001F600");
  struct Case {
    const std::wstring* folder;  // typed in, then OK; none: Cancel
    std::optional<std::string> result;
  };
  const Case cases[] = {
      {&chinese.path(), gbk(chinese.path())},
      {nullptr, std::nullopt},
      {&emoji.path(), lossy(emoji.path())},  // spelled with '?', which the platform then resolves
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder ? gbk(*c.folder) : "cancel");
    TestOwner owner;
    app::Win32Platform platform;
    platform.setOwner(&owner);
    std::optional<std::string> result = "not run";
    std::thread modal([&] { result = platform.pickFolder("选择文件夹", ""); });
    HWND dialog = driver::waitForTopWindow(GetCurrentProcessId(), L"#32770", L"选择文件夹");
    EXPECT_TRUE(owner.beforeOpen);
    if (dialog && c.folder) {
      SendMessageW(driver::folderPathBox(dialog), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(c.folder->c_str()));
      driver::pressButton(dialog, IDOK);
    } else if (dialog) {
      driver::pressButton(dialog, IDCANCEL);
    }
    modal.join();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(result, c.result);
    if (c.folder && result) {
      EXPECT_TRUE(platform.folderExists(*result));
    }
  }
}

// After a build the folder field names the folder built: the dialog opens at its parent with its
// name in the name box, so that OK alone chooses it again. A root opens as it is: a name typed
// there is taken in the root.
TEST(PlatformPickFolder, OKAloneChoosesTheFolderTheFieldNames) {
  TempFolder pictures(L"商品图片");
  const std::wstring pictureName = pictures.path().substr(pictures.path().rfind(L'\\') + 1);
  const std::wstring underRoot = L"C:\\选图-" + std::to_wstring(GetCurrentProcessId());
  ASSERT_TRUE(CreateDirectoryW(underRoot.c_str(), nullptr));
  struct Removed {
    const std::wstring& path;
    ~Removed() { RemoveDirectoryW(path.c_str()); }
  } removed{underRoot};
  struct Case {
    std::string field;
    std::wstring nameBox;               // what the dialog opens with in its name box
    std::wstring typed;                 // then typed over it, if anything
    std::optional<std::string> result;  // of OK; none: Cancel
  };
  const Case cases[] = {
      {gbk(pictures.path()) + "\\", pictureName, L"", gbk(pictures.path())},  // as a build leaves it
      {gbk(pictures.path()), pictureName, L"", gbk(pictures.path())},
      {gbk(underRoot) + "\\", underRoot.substr(3), L"", gbk(underRoot)},
      {"C:\\", L"", underRoot.substr(3), gbk(underRoot)},
      {gbk(pictures / L"不在") + "\\", L"", L"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    TestOwner owner;
    app::Win32Platform platform;
    platform.setOwner(&owner);
    std::optional<std::string> result = "not run";
    std::thread modal([&] { result = platform.pickFolder("选择文件夹", c.field); });
    HWND dialog = driver::waitForTopWindow(GetCurrentProcessId(), L"#32770", L"选择文件夹");
    std::wstring nameBox = L"no dialog";
    if (dialog) {
      HWND box = driver::folderPathBox(dialog);
      // The dialog fills its name box once it is up.
      driver::waitFor([&] { return (nameBox = driver::textOf(box)) == c.nameBox; }, 2000);
      if (!c.typed.empty()) SendMessageW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(c.typed.c_str()));
      driver::pressButton(dialog, c.result ? IDOK : IDCANCEL);
      if (!driver::waitFor([&] { return !IsWindow(dialog); }, 5000)) {
        ADD_FAILURE() << "the dialog stays after OK, its name box holding " << gbk(driver::textOf(box));
        driver::pressButton(dialog, IDCANCEL);
      }
    }
    modal.join();
    EXPECT_EQ(nameBox, c.nameBox);
    EXPECT_EQ(result, c.result);
  }
}

TEST(PlatformOpenFolder, OnlyAnExistingFolderReachesTheShell) {
  driver::ShellHook shell;
  TempFolder folder(L"打开");
  makeFile(folder / L"file.jpg");
  app::Win32Platform platform;
  EXPECT_FALSE(platform.openFolder(gbk(folder / L"missing") + "\\"));
  EXPECT_FALSE(platform.openFolder(gbk(folder / L"file.jpg")));
  EXPECT_FALSE(platform.openFolder(""));
  EXPECT_TRUE(platform.openFolder(gbk(folder.path()) + "\\"));
  ASSERT_TRUE(driver::waitFor([&] { return !shell.opened().empty(); }));
  std::vector<std::wstring> opened = shell.opened();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], folder.path());
}

// Whether both paths name one and the same folder, however each spells it.
bool sameFolder(const std::wstring& a, const std::wstring& b) {
  auto identity = [](const std::wstring& path) {
    BY_HANDLE_FILE_INFORMATION info{};
    HANDLE h = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return std::string("none: ") + gbk(path);
    GetFileInformationByHandle(h, &info);
    CloseHandle(h);
    return std::to_string(info.dwVolumeSerialNumber) + ":" + std::to_string(info.nFileIndexHigh) + ":" +
           std::to_string(info.nFileIndexLow);
  };
  auto extended = [](const std::wstring& path) { return path.starts_with(L"\\\\") ? path : L"\\\\?\\" + path; };
  return identity(extended(a)) == identity(extended(b));
}

// What a path of the program names: whole, one separator where it holds two, and in the form
// that the file calls take at any length.
TEST(PlatformSystemPath, IsWholeAndTakesAnyLength) {
  struct Case {
    std::string path;
    std::wstring expected;
  };
  const Case cases[] = {
      {"C:\\商品\\\\报价单.html", L"\\\\?\\C:\\商品\\报价单.html"},
      {"C:\\商品\\", L"\\\\?\\C:\\商品\\"},
      {"C:\\a\\.\\b\\..\\c", L"\\\\?\\C:\\a\\c"},
      {"C:/a/b", L"\\\\?\\C:\\a\\b"},
      {"C:\\乗\\\\x", L"\\\\?\\C:\\乗\\x"},  // 乗 ends in the byte of a backslash
      {"\\\\server\\share\\商品\\\\报价单.html", L"\\\\?\\UNC\\server\\share\\商品\\报价单.html"},
      {"\\\\?\\C:\\商品", L"\\\\?\\C:\\商品"},
  };
  app::Win32Platform platform;
  for (const Case& c : cases) EXPECT_EQ(platform.systemPath(c.path), c.expected) << c.path;
}

// Folders nested deeper than MAX_PATH characters work like any other: listing, page, shell.
TEST(PlatformLongPaths, ListWriteReadAndOpen) {
  driver::ShellHook shell;
  TempFolder top(L"长路径");
  const std::wstring deep = driver::deepFolder(top.path(), 300);
  ASSERT_GT(deep.size(), std::size_t{MAX_PATH});
  for (const wchar_t* name : {L"2.jpg", L"1.jpg"}) driver::writeBytes(L"\\\\?\\" + deep + L"\\" + name, "picture");

  app::Win32Platform platform;
  const std::string field = gbk(deep) + "\\";  // as the folder field holds it
  const std::string page = field + "\\报价单.html";
  EXPECT_TRUE(platform.folderExists(gbk(deep)));
  EXPECT_EQ(listed(platform, field + "*.*"), (std::vector<std::wstring>{L"1.jpg", L"2.jpg"}));
  EXPECT_EQ(timeless(platform.readFile(page)), missing);
  EXPECT_EQ(writeOver(platform, page, "first"), WriteFailure::none);
  EXPECT_EQ(writeOver(platform, page, "second"), WriteFailure::none);
  EXPECT_EQ(timeless(platform.readFile(page)), read("second"));
  EXPECT_EQ(driver::readBytes(L"\\\\?\\" + deep + L"\\报价单.html"), "second");
  EXPECT_EQ(sorted(driver::entries(L"\\\\?\\" + deep)), (std::vector<std::wstring>{L"1.jpg", L"2.jpg", L"报价单.html"}));

  platform.openFolder(field);
  ASSERT_TRUE(driver::waitFor([&] { return !shell.opened().empty(); }));
  std::vector<std::wstring> opened = shell.opened();
  ASSERT_EQ(opened.size(), 1u);
  // Under Wine by its short name; a shell that takes the long one may get that.
  EXPECT_FALSE(opened[0].starts_with(L"\\\\?\\")) << gbk(opened[0]);
  EXPECT_TRUE(sameFolder(opened[0], deep)) << gbk(opened[0]);
}

// The pictures' headers: read in pieces from the files the listing named, in a folder of any
// spelling, many at once, without keeping any other program from a file meanwhile.
TEST(PlatformReadPieces, ReadsWhereAskedAndSharesTheFiles) {
  TempFolder top(L"片段");
  app::Win32Platform platform;
  const std::wstring real = top / L"图片\U0001F600";
  ASSERT_TRUE(CreateDirectoryW(real.c_str(), nullptr));
  const std::string folderText = platform.fromSystemPath(real) + "\\";
  driver::writeBytes(real + L"\\杯 \U0001F600.jpg", "0123456789");
  driver::writeBytes(real + L"\\held.jpg", "held");
  const std::u16string cup = u"杯 \U0001F600.jpg";
  using Pieces = std::vector<pricelist::PieceOfFile>;
  // What the platform hands over, by the place of each piece; each place once.
  auto read = [&](const Pieces& pieces) {
    std::vector<std::string> got(pieces.size(), "not handed over");
    platform.readPieces(folderText, pieces, [&](std::size_t i, std::string_view bytes) {
      EXPECT_EQ(got.at(i), "not handed over") << i;
      got.at(i) = bytes;
    });
    return got;
  };
  EXPECT_EQ(read(Pieces{{cup, 2, 3}, {cup, 0, 2}, {cup, 8, 100}, {cup, 10, 4}, {cup, 1ull << 40, 4},
                                                   {u"missing.jpg", 0, 4}}),
            (std::vector<std::string>{"234", "01", "89", "", "", ""}));

  // A file another program holds without sharing reading gives nothing, and no wait; one held
  // for writing by a program that lets others read is read.
  driver::Process holder(driver::tool(L"hold_file"), {real + L"\\held.jpg", L"none"}, true);
  ASSERT_EQ(holder.readLine(), "ready");
  EXPECT_EQ(read(Pieces{{u"held.jpg", 0, 4}, {cup, 0, 1}}), (std::vector<std::string>{"", "0"}));
  holder.closeInput();
  EXPECT_EQ(holder.wait(), 0u);
  const std::wstring path = real + L"\\杯 \U0001F600.jpg";
  app::win::FileHandle saving{CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr)};
  ASSERT_TRUE(saving);
  DWORD written = 0;
  WriteFile(saving.h, "changed", 7, &written, nullptr);
  EXPECT_EQ(read(Pieces{{cup, 0, 7}}), std::vector<std::string>{"changed"});
  saving.close();

  // Many at once, each its own.
  std::vector<std::u16string> names;
  for (int i = 0; i < 40; ++i) {
    names.push_back(u"图" + std::u16string(1, static_cast<char16_t>(u'0' + i / 10)) + std::u16string(1, static_cast<char16_t>(u'0' + i % 10)) + u".png");
    driver::writeBytes(real + L"\\" + std::wstring(names.back().begin(), names.back().end()), "picture " + std::to_string(i));
  }
  Pieces many;
  for (const std::u16string& name : names) many.push_back({name, 8, 2});
  std::vector<std::string> got = read(many);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(got[i], std::to_string(i)) << i;
}

// A folder GBK cannot spell: the program keeps '?' where GBK lacks a character, and the platform
// that handed the text out finds the folder again behind it.
TEST(PlatformLossyPaths, ReachTheFolderTheSystemNamed) {
  driver::ShellHook shell;
  TempFolder top(L"拼写");
  const std::wstring real = top / L"图片\U0001F600한국";
  ASSERT_TRUE(CreateDirectoryW(real.c_str(), nullptr));
  CreateDirectoryW((real + L"\\子文件夹").c_str(), nullptr);
  driver::writeBytes(real + L"\\1.jpg", "picture");

  app::Win32Platform platform;
  const std::string text = platform.fromSystemPath(real);
  EXPECT_EQ(text, lossy(real));
  EXPECT_NE(text.find('?'), std::string::npos);
  EXPECT_EQ(platform.fromSystemPath(top.path()), gbk(top.path()));

  EXPECT_TRUE(platform.folderExists(text));
  EXPECT_TRUE(platform.folderExists(text + "\\子文件夹"));
  EXPECT_EQ(listed(platform, text + "\\*.*"), std::vector<std::wstring>{L"1.jpg"});
  EXPECT_EQ(writeOver(platform, text + "\\\\报价单.html", "page"), WriteFailure::none);
  EXPECT_EQ(driver::readBytes(real + L"\\报价单.html"), "page");
  EXPECT_EQ(timeless(platform.readFile(text + "\\\\报价单.html")), read("page"));

  app::Win32Platform slashed;  // handed over with its final backslash, as a drop may give it
  EXPECT_TRUE(slashed.folderExists(slashed.fromSystemPath(real + L"\\") + "子文件夹"));

  // Only a whole remembered name counts, and only for the platform that handed it out.
  EXPECT_FALSE(platform.folderExists(text + "x"));
  app::Win32Platform other;
  EXPECT_FALSE(other.folderExists(text));
  EXPECT_TRUE(other.listFiles(text + "\\*.*", listedAttributes).empty());
  EXPECT_EQ(writeOver(other, text + "\\\\报价单.html", "other"), WriteFailure::folderMissing);
  EXPECT_EQ(driver::readBytes(real + L"\\报价单.html"), "page");

  platform.openFolder(text + "\\");
  ASSERT_TRUE(driver::waitFor([&] { return !shell.opened().empty(); }));
  EXPECT_EQ(shell.opened(), std::vector<std::wstring>{real});
}

}  // namespace
