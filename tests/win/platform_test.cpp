// The Win32 platform on the real file system, dialogs, clipboard and shell.
#include "app/win32_platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <shlwapi.h>
#include <string>
#include <thread>
#include <vector>

#include "app/gbk.h"
#include "tests/win/driver.h"

namespace {

using driver::TempFolder;
using pricelist::WriteFailure;

constexpr unsigned listedAttributes = 32 | 1 | 4 | 2;  // what the program asks for

std::string gbk(const std::wstring& wide) { return app::toGbk(wide); }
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
TEST(ListFiles, ListsEveryFileAndNoFolder) {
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
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), [](const std::wstring& a, const std::wstring& b) {
    return StrCmpLogicalW(a.c_str(), b.c_str()) < 0;
  }));
}

TEST(ListFiles, ComeInExplorersOrder) {
  TempFolder folder;
  // Windows puts "a.png" before "a9.png" and Wine after it; these names sort alike on both.
  for (const wchar_t* name : {L"b.png", L"10.png", L"Ab.png", L"2.png", L"1.png", L"图片.png", L"a10.png", L"a9.png"})
    makeFile(folder / name);
  app::Win32Platform platform;
  EXPECT_EQ(listed(platform, patternOf(folder.path())),
            (std::vector<std::wstring>{L"1.png", L"2.png", L"10.png", L"a9.png", L"a10.png", L"Ab.png", L"b.png",
                                       L"图片.png"}));
}

TEST(ListFiles, NothingWhereNothingIsListed) {
  TempFolder folder;
  CreateDirectoryW((folder / L"only a folder").c_str(), nullptr);
  app::Win32Platform platform;
  for (const std::string& pattern : {patternOf(folder.path()), patternOf(folder / L"missing"),
                                     patternOf(folder / L"missing\\deeper")})
    EXPECT_TRUE(platform.listFiles(pattern, listedAttributes).empty()) << pattern;
}

TEST(ToGbk, GivesTheBytesAndSaysWhenOneIsMissing) {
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

TEST(FolderExists, OnlyForFolders) {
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

TEST(WriteFile, PutsTheBytesThereExactly) {
  std::string everyByte;
  for (int b = 0; b < 256; ++b) everyByte += static_cast<char>(b);
  const std::string contents[] = {"", "<html>\r\n价目表\r\n</html>", everyByte, std::string(3 << 20, 'x')};
  for (const std::string& bytes : contents) {
    PageFolder f;
    EXPECT_EQ(app::Win32Platform().writeFile(f.path, bytes), WriteFailure::none);
    EXPECT_EQ(driver::readBytes(f.page), bytes);
    EXPECT_EQ(f.entries(), onlyThePage);
  }
}

TEST(WriteFile, ReplacesAnEarlierPageWhole) {
  PageFolder f;
  driver::writeBytes(f.page, std::string(10000, 'o'));
  SetFileAttributesW(f.page.c_str(), FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ(app::Win32Platform().writeFile(f.path, "new"), WriteFailure::none);
  EXPECT_EQ(driver::readBytes(f.page), "new");
  EXPECT_EQ(f.entries(), onlyThePage);
  EXPECT_NE(GetFileAttributesW(f.page.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u) << "hidden by the user, it stays so";
}

// Word keeps the page open while the user edits it; the page must then stay as it was.
TEST(WriteFile, APageHeldByAnotherProgramIsInUse) {
  for (const wchar_t* share : {L"none", L"r", L"rw"}) {
    SCOPED_TRACE(gbk(share));
    PageFolder f;
    driver::writeBytes(f.page, "earlier page");
    driver::Process holder(driver::tool(L"hold_file"), {f.page, share}, true);
    ASSERT_EQ(holder.readLine(), "ready");

    EXPECT_EQ(app::Win32Platform().writeFile(f.path, "new page"), WriteFailure::inUse);
    holder.closeInput();
    EXPECT_EQ(holder.wait(), 0u);
    EXPECT_EQ(driver::readBytes(f.page), "earlier page");
    EXPECT_EQ(f.entries(), onlyThePage);
  }
}

TEST(WriteFile, AReadOnlyPageIsRefusedAndKept) {
  PageFolder f;
  driver::writeBytes(f.page, "earlier page");
  SetFileAttributesW(f.page.c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(app::Win32Platform().writeFile(f.path, "new page"), WriteFailure::accessDenied);
  EXPECT_EQ(driver::readBytes(f.page), "earlier page");
  EXPECT_NE(GetFileAttributesW(f.page.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  EXPECT_EQ(f.entries(), onlyThePage);
}

TEST(WriteFile, AFolderThatIsGoneIsMissing) {
  TempFolder folder;
  std::string path = gbk(folder / L"deleted") + "\\\\报价单.html";
  EXPECT_EQ(app::Win32Platform().writeFile(path, "page"), WriteFailure::folderMissing);
  EXPECT_TRUE(driver::entries(folder.path()).empty());
}

TEST(ReadFile, NothingOnlyWhenThereIsNoSuchFile) {
  PageFolder f;
  app::Win32Platform platform;
  EXPECT_EQ(platform.readFile(f.path), std::nullopt);
  EXPECT_EQ(platform.readFile(gbk(f.folder / L"missing") + "\\\\报价单.html"), std::nullopt);

  driver::writeBytes(f.page, std::string("page\0\r\n", 7));
  EXPECT_EQ(platform.readFile(f.path), std::string("page\0\r\n", 7));

  // Read sharing lets it be read; a holder that shares nothing leaves a page of unknown content.
  struct Case {
    const wchar_t* share;
    std::string content;
  };
  for (const Case& c : {Case{L"r", std::string("page\0\r\n", 7)}, Case{L"none", ""}}) {
    driver::Process holder(driver::tool(L"hold_file"), {f.page, c.share}, true);
    ASSERT_EQ(holder.readLine(), "ready");
    EXPECT_EQ(platform.readFile(f.path), c.content) << gbk(c.share);
  }
}

// A window of the test's own, as the program's main window owns the clipboard.
struct Window {
  HWND hwnd = CreateWindowExW(0, L"STATIC", L"owner", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ~Window() { DestroyWindow(hwnd); }
};

TEST(SetClipboard, AnotherProgramReadsTheTextBack) {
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
  platform.setOwner(owner.hwnd, nullptr);
  for (const Case& c : cases) {
    platform.setClipboard(c.text);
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
TEST(MessageBoxes, ShowTheTextAndTheButtonsOnly) {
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
    bool refreshed = false;
    app::Win32Platform platform;
    platform.setOwner(nullptr, [&] { refreshed = true; });
    bool answer = false;
    std::thread modal([&] {
      if (c.question)
        answer = platform.ask("要替换吗？\r\n第二行");
      else
        platform.message("复制成功！直接黏贴到网店即可！");
    });
    HWND box = driver::waitForTopWindow(GetCurrentProcessId(), L"#32770", L"提示");
    EXPECT_TRUE(refreshed);
    if (box) {
      EXPECT_EQ(driver::textOf(GetDlgItem(box, 0xFFFF)),
                c.question ? L"要替换吗？\r\n第二行" : L"复制成功！直接黏贴到网店即可！");
      EXPECT_EQ(driver::visibleButtons(box), c.buttons);
      EXPECT_EQ(driver::descendant(box, showsIcon), nullptr);
      driver::pressButton(box, c.press);
    }
    modal.join();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(answer, c.answer);
  }
}

// What the user does in the folder dialog, and what the program gets from it.
TEST(PickFolder, GivesTheChosenFolderOrNothing) {
  TempFolder chinese(L"商品图片");
  TempFolder emoji(L"图片\U0001F600");
  struct Case {
    const std::wstring* folder;  // typed in, then OK; none: Cancel
    std::optional<std::string> result;
  };
  const Case cases[] = {
      {&chinese.path(), gbk(chinese.path())},
      {nullptr, std::nullopt},
      {&emoji.path(), std::nullopt},  // GBK cannot name it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder ? gbk(*c.folder) : "cancel");
    bool refreshed = false;
    app::Win32Platform platform;
    platform.setOwner(nullptr, [&] { refreshed = true; });
    std::optional<std::string> result = "not run";
    std::thread modal([&] { result = platform.pickFolder("选择文件夹"); });
    HWND dialog = driver::waitForTopWindow(GetCurrentProcessId(), L"#32770", L"选择文件夹");
    EXPECT_TRUE(refreshed);
    if (dialog && c.folder) {
      SendMessageW(driver::descendantWithId(dialog, 1152), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(c.folder->c_str()));
      driver::pressButton(dialog, IDOK);
    } else if (dialog) {
      driver::pressButton(dialog, IDCANCEL);
    }
    modal.join();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(result, c.result);
  }
}

TEST(OpenFolder, OnlyAnExistingFolderReachesTheShell) {
  driver::ShellHook shell;
  TempFolder folder(L"打开");
  makeFile(folder / L"file.jpg");
  app::Win32Platform platform;
  platform.openFolder(gbk(folder / L"missing") + "\\");
  platform.openFolder(gbk(folder / L"file.jpg"));
  platform.openFolder("");
  platform.openFolder(gbk(folder.path()) + "\\");
  ASSERT_TRUE(driver::waitFor([&] { return !shell.opened().empty(); }));
  std::vector<std::wstring> opened = shell.opened();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], folder.path());
}

}  // namespace
