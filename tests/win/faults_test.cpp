// Bad input and faults, one row each, on real folders through the program's own code: the build
// command of pricelist::Program over the real Win32 platform, of which only the user's part is
// scripted (what the folder dialog gives, the answers in the boxes). Whatever goes wrong, nothing
// the user had is lost, and the user reads one plain message saying what and why.
#include <aclapi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/gbk.h"
#include "app/win/calls.h"
#include "app/win32_platform.h"
#include "pricelist/program.h"
#include "pricelist/worksheet.h"
#include "tests/win/program_run.h"
#include "tests/win/text_support.h"

namespace {

using driver::expectedPage;
using driver::TempFolder;
using pricelist::Text;
using pricelist::WriteFailure;
using enum pricelist::Field;
using enum pricelist::Caption;
using enum pricelist::Table;

using testing_support::gbk;
using testing_support::lossy;
using testing_support::sorted;
std::wstring extended(const std::wstring& path) { return L"\\\\?\\" + path; }

const std::string completion = "在打开的文件夹找到 报价单.html，然后用word打开即可编辑！";

// The real platform; the user's part written down and answered from the script.
class ScriptedUser : public app::Win32Platform {
 public:
  std::optional<std::wstring> choice;  // what the folder dialog gives; none: cancelled
  bool answer = false;                 // to every question
  std::function<void()> beforeWrite;   // what happens meanwhile, after the listing
  std::function<void()> whileAsked;    // what happens while the first question is open
  std::optional<pricelist::Answer> threeWay;  // the answer to a question with three buttons
  std::vector<Text> messages, questions, opened;

  std::optional<Text> pickFolder(const Text&, const Text&) override {
    if (!choice) return std::nullopt;
    return fromSystemPath(*choice);  // as the real dialog hands its path over
  }
  void message(const Text& text) override { messages.push_back(text); }
  bool ask(const Text& text) override {
    questions.push_back(text);
    if (whileAsked) std::exchange(whileAsked, nullptr)();
    return answer;
  }
  bool askOkCancel(const Text& text) override { return ask(text); }
  // Yes to replace is a fresh page here, unless the row says otherwise.
  pricelist::Answer askYesNoCancel(const Text& text) override {
    bool yes = ask(text);
    if (threeWay) return *threeWay;
    return yes ? pricelist::Answer::no : pricelist::Answer::cancel;
  }
  pricelist::Written writeFile(const Text& path, const Text& bytes, const pricelist::FileContent& read) override {
    if (beforeWrite) beforeWrite();
    return Win32Platform::writeFile(path, bytes, read);
  }
  bool openFolder(const Text& path) override {
    opened.push_back(path);
    return Win32Platform::openFolder(path);
  }
};

enum class Outcome {
  built,     // the page, the completion message, the folder opened
  refused,   // one message why the page could not be saved; the earlier page as it was
  kept,      // asked whether to replace an edited page, answered No: the page as it was
  notFound,  // one message that the folder is not there
  nothing,   // not a word, not a file
};

// One row's folder, made under a folder of its own.
struct Scene {
  ScriptedUser user;
  TempFolder top{L"故障"};
  std::wstring folder = top / L"商品图片";
  Outcome outcome = Outcome::built;
  const char* reason = "";  // refused: what the message says about why
  std::vector<std::pair<std::wstring, std::string>> pictures;  // name, its image source
  std::optional<std::string> earlier;                           // the page before the build
  std::size_t questions = 0;  // how many questions came (before the refusal, if refused)
  std::optional<driver::Process> holder, reader, running;
  std::optional<std::wstring> movedTo;  // where the folder went during the build
  bool deleted = false;                 // the folder was deleted during the build
  std::vector<std::wstring> cleared;    // built: files before the build that it cleared away
  std::optional<std::wstring> outside;  // a file outside the folder that must stay as it was
  std::vector<std::wstring> besideIt;   // files of the row's own beside the folder

  std::wstring page() const { return extended(folder + L"\\报价单.html"); }
  void makeFolder() { CreateDirectoryW(extended(folder).c_str(), nullptr); }
  void picture(const std::wstring& name, std::string source) {
    driver::writeBytes(extended(folder + L"\\" + name), "picture");
    pictures.emplace_back(name, std::move(source));
  }
  void picture(const std::wstring& name) { picture(name, gbk(name)); }
  // A folder of the host's (tests/win/CMakeLists.txt): 000001.jpg … of `count`.
  void preparedPictures(const wchar_t* name, int count) {
    std::optional<std::wstring> prepared = driver::hostFolder(name);
    if (!prepared) GTEST_SKIP() << "no folder of " << count << " pictures was made for this run";
    folder = *prepared;
    for (int i = 1; i <= count; ++i) {
      wchar_t file[16];
      swprintf(file, 16, L"%06d.jpg", i);
      pictures.emplace_back(file, gbk(file));
    }
  }
  void earlierPage(std::string bytes) {
    driver::writeBytes(page(), bytes);
    earlier = std::move(bytes);
  }
  // The program's own page for the pictures so far.
  std::string freshPage() const { return expectedPage(sources()); }
  void hold(const wchar_t* share) {
    holder.emplace(driver::tool(L"hold_file"), std::vector<std::wstring>{page(), share}, true);
    ASSERT_EQ(holder->readLine(), "ready");
  }
  void refusedBecause(const char* why) {
    outcome = Outcome::refused;
    reason = why;
  }

  // In Explorer's order, which the listing keeps.
  std::vector<std::string> sources() const {
    auto rows = pictures;
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return app::ExplorerLess{}(a.first, b.first); });
    std::vector<std::string> out;
    for (const auto& row : rows) out.push_back(row.second);
    return out;
  }
};

std::vector<std::wstring> entries(const std::wstring& folder) { return sorted(driver::entries(extended(folder))); }

// Whether both paths name one and the same folder, however each spells it.
std::string identity(const std::wstring& path) {
  BY_HANDLE_FILE_INFORMATION info{};
  HANDLE h = CreateFileW((path.starts_with(L"\\\\") ? path : extended(path)).c_str(), 0,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return "none: " + gbk(path);
  GetFileInformationByHandle(h, &info);
  CloseHandle(h);
  return std::to_string(info.dwVolumeSerialNumber) + ":" + std::to_string(info.nFileIndexHigh) + ":" +
         std::to_string(info.nFileIndexLow);
}

// Denies everyone the making of files in the folder. Windows keeps to it; where the system pays
// folder rights no heed (Wine, which runs as the Unix user), the folder stays writable, and the
// row then expects the page to be written.
bool denyWriting(const std::wstring& folder) {
  PACL old = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  GetNamedSecurityInfoW(folder.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &old, nullptr,
                        &descriptor);
  EXPLICIT_ACCESSW deny{};
  deny.grfAccessPermissions = FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY;
  deny.grfAccessMode = DENY_ACCESS;
  deny.grfInheritance = NO_INHERITANCE;
  deny.Trustee.TrusteeForm = TRUSTEE_IS_NAME;
  deny.Trustee.ptstrName = const_cast<wchar_t*>(L"Everyone");
  PACL acl = nullptr;
  SetEntriesInAclW(1, &deny, old, &acl);
  SetNamedSecurityInfoW(const_cast<wchar_t*>(folder.c_str()), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                        nullptr, acl, nullptr);
  LocalFree(acl);
  LocalFree(descriptor);
  std::wstring probe = folder + L"\\probe";
  HANDLE h = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return true;
  CloseHandle(h);
  DeleteFileW(probe.c_str());
  return false;
}

// The program's page with what a user types in Word, and a page of Word's own HTML.
std::string editedPage(std::string page) {
  page.insert(page.find("&nbsp;"), "红色连衣裙 99元");
  return page;
}
const std::string wordsPage =
    "<html xmlns:o=\"urn:schemas-microsoft-com:office:office\"\r\n"
    "xmlns:w=\"urn:schemas-microsoft-com:office:word\" xmlns=\"http://www.w3.org/TR/REC-html40\">\r\n"
    "<head>\r\n<meta http-equiv=Content-Type content=\"text/html; charset=gb2312\">\r\n"
    "<meta name=Generator content=\"Microsoft Word 15 (filtered)\">\r\n"
    "<style>\r\n p.MsoNormal {margin:0cm; text-align:justify; font-size:10.5pt; font-family:等线;}\r\n</style>\r\n"
    "</head>\r\n<body lang=ZH-CN style='text-justify-trim:punctuation'>\r\n<div class=WordSection1>\r\n"
    "<table class=MsoTableGrid border=1 cellspacing=0 cellpadding=0>\r\n <tr>\r\n"
    "  <td width=42><p class=MsoNormal>1</p></td>\r\n"
    "  <td width=93><p class=MsoNormal><img width=100 height=100 src=\"1.png\"></p></td>\r\n"
    "  <td width=178><p class=MsoNormal>红色连衣裙</p></td>\r\n"
    "  <td width=222><p class=MsoNormal>99元</p></td>\r\n </tr>\r\n</table>\r\n</div>\r\n</body>\r\n</html>\r\n";

// Calls of the careful write that fail with the error code of the row, in its place.
DWORD injected = 0;
HANDLE WINAPI creatingTheCopyFails(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                   DWORD disposition, DWORD flags, HANDLE model) {
  if (disposition != CREATE_NEW) return CreateFileW(name, access, share, security, disposition, flags, model);
  SetLastError(injected);
  return INVALID_HANDLE_VALUE;
}
BOOL WINAPI writingFails(HANDLE, LPCVOID, DWORD, LPDWORD written, LPOVERLAPPED) {
  *written = 0;
  SetLastError(injected);
  return FALSE;
}
BOOL WINAPI flushingFails(HANDLE) {
  SetLastError(injected);
  return FALSE;
}
BOOL WINAPI replacingFails(LPCWSTR, LPCWSTR, LPCWSTR, DWORD, LPVOID, LPVOID) {
  SetLastError(injected);
  return FALSE;
}
// As Windows documents this code for a replace without a backup: the earlier file is gone and
// the new one still under its temporary name.
BOOL WINAPI replacingLosesTheTarget(LPCWSTR replaced, LPCWSTR, LPCWSTR, DWORD, LPVOID, LPVOID) {
  DeleteFileW(replaced);
  SetLastError(ERROR_UNABLE_TO_MOVE_REPLACEMENT);
  return FALSE;
}

struct Row {
  std::string name;
  std::function<void(Scene&)> arrange;
};

// The page held open by another program with each sharing, over the program's own page and over
// one the user filled in (and agrees to replace): refused whatever it shares, and a page that the
// holder keeps from being read is not even asked about.
std::vector<Row> holderRows() {
  struct Sharing {
    const char* name;
    const wchar_t* share;
  };
  const Sharing sharings[] = {{"WithoutSharing", L"none"},       {"SharingRead", L"r"},
                              {"SharingReadWrite", L"rw"},       {"SharingReadWriteDelete", L"rwd"},
                              {"SharingDeleteOnly", L"d"}};
  std::vector<Row> out;
  for (const Sharing& sharing : sharings) {
    for (bool edited : {false, true}) {
      out.push_back({std::string(edited ? "EditedPageHeld" : "PageHeld") + sharing.name, [=](Scene& s) {
                       s.makeFolder();
                       s.picture(L"1.png");
                       s.earlierPage(edited ? editedPage(s.freshPage()) : s.freshPage());
                       s.user.answer = true;
                       s.questions = edited && std::wcschr(sharing.share, L'r') ? 1 : 0;
                       s.hold(sharing.share);
                       s.refusedBecause("正被其他程序（例如 Word 或 WPS）打开着");
                     }});
    }
  }
  return out;
}

// One step of the careful write fails with an error code of its own: each says its own reason,
// and the earlier page stays as it was.
std::vector<Row> failedCallRows() {
  struct Failure {
    const char* name;
    std::function<void(app::win::FileCalls&)> install;
    DWORD error;
    const char* reason;
  };
  const Failure failures[] = {
      {"ReplaceMeetsASharingViolation", [](app::win::FileCalls& calls) { calls.replaceFile = replacingFails; }, ERROR_SHARING_VIOLATION,
       "正被其他程序（例如 Word 或 WPS）打开着"},
      {"CopyDeniedByTheFolder", [](app::win::FileCalls& calls) { calls.createFile = creatingTheCopyFails; }, ERROR_ACCESS_DENIED,
       "没有在这个文件夹里写文件的权限"},
      {"DiskFullWhileWriting", [](app::win::FileCalls& calls) { calls.writeFile = writingFails; }, ERROR_DISK_FULL, "磁盘空间不足"},
      {"DiskFullAtTheFlush", [](app::win::FileCalls& calls) { calls.flushFileBuffers = flushingFails; }, ERROR_HANDLE_DISK_FULL,
       "磁盘空间不足"},
      {"CopysPathNotFound", [](app::win::FileCalls& calls) { calls.createFile = creatingTheCopyFails; }, ERROR_PATH_NOT_FOUND,
       "这个文件夹已经不存在了"},
      // The page another writer put there meanwhile is what keeps the copy from taking its place.
      {"ReplacementCouldNotBeMoved", [](app::win::FileCalls& calls) { calls.replaceFile = replacingFails; },
       ERROR_UNABLE_TO_MOVE_REPLACEMENT, "另一个程序（也许是同时打开的另一个报价单制作器）也在写这个文件"},
      {"PageVanishedUnderTheReplace", [](app::win::FileCalls& calls) { calls.replaceFile = replacingFails; }, ERROR_FILE_NOT_FOUND,
       "另一个程序（也许是同时打开的另一个报价单制作器）也在写这个文件"},
      {"UnforeseenError", [](app::win::FileCalls& calls) { calls.writeFile = writingFails; }, ERROR_IO_DEVICE, "写入文件时出错"},
  };
  std::vector<Row> out;
  for (const Failure& failure : failures) {
    out.push_back({failure.name, [=](Scene& s) {
                     s.makeFolder();
                     s.picture(L"1.png");
                     s.earlierPage(editedPage(s.freshPage()));
                     s.user.answer = true;
                     s.questions = 1;
                     failure.install(s.user.pageCalls);
                     injected = failure.error;
                     s.refusedBecause(failure.reason);
                   }});
  }
  // The earlier page already gone, the new one under its temporary name: the move is finished.
  out.push_back({"ReplaceLeftTheNewPageUnderItsTemporaryName", [](Scene& s) {
                   s.makeFolder();
                   s.picture(L"1.png");
                   s.earlierPage(editedPage(s.freshPage()));
                   s.user.answer = true;
                   s.questions = 1;
                   s.user.pageCalls.replaceFile = replacingLosesTheTarget;
                 }});
  return out;
}

const Row rows[] = {
    // On Windows the read-only mark of a folder only tells Explorer to look for a desktop.ini.
    {"ReadOnlyFolder",
     [](Scene& s) {
       s.makeFolder();
       s.picture(L"1.png");
       SetFileAttributesW(extended(s.folder).c_str(), FILE_ATTRIBUTE_READONLY);
     }},
    {"FolderRightsDenyWriting",
     [](Scene& s) {
       s.makeFolder();
       s.picture(L"1.png");
       s.earlierPage(s.freshPage());
       if (denyWriting(s.folder)) {
         s.outcome = Outcome::refused;
         s.reason = "没有在这个文件夹里写文件的权限";
       } else {
         ::testing::Test::RecordProperty("folderRights", "ignored by this system: the page is written");
       }
     }},
    // There was no earlier page to keep: the message says what is in the way instead.
    {"SubFolderNamedLikeThePage",
     [](Scene& s) {
       s.makeFolder();
       s.picture(L"1.png");
       CreateDirectoryW(s.page().c_str(), nullptr);
       s.outcome = Outcome::refused;
       s.reason = "有一个名叫“报价单.html”的子文件夹";
     }},
    {"ReadOnlyPage",
     [](Scene& s) {
       s.makeFolder();
       s.picture(L"1.png");
       s.earlierPage(s.freshPage());
       SetFileAttributesW(s.page().c_str(), FILE_ATTRIBUTE_READONLY);
       s.refusedBecause("只读");
     }},
    {"FolderDeletedAfterTheListing",
     [](Scene& s) {
       s.makeFolder();
       s.picture(L"1.png");
       s.user.beforeWrite = [&s] { driver::removeTree(s.folder); };
       s.deleted = true;
       s.refusedBecause("已经不存在了");
     }},
    {"FolderRenamedAfterTheListing",
     [](Scene& s) {
       s.makeFolder();
       s.picture(L"1.png");
       s.movedTo = s.top / L"改了名字";
       s.user.beforeWrite = [&s] { MoveFileW(s.folder.c_str(), s.movedTo->c_str()); };
       s.refusedBecause("已经不存在了");
     }},
    {"PathLongerThanMaxPath",
     [](Scene& s) {
       s.folder = driver::deepFolder(s.top.path(), 300);
       for (const wchar_t* name : {L"2.jpg", L"10.jpg", L"1.jpg"}) s.picture(name);
     }},
    // Wine's replace cuts such a path at MAX_PATH characters for a file of its own.
    {"PageReplacedInAFolderDeeperThanMaxPath",
     [](Scene& s) {
       s.folder = driver::deepFolder(s.top.path(), 300);
       for (const wchar_t* name : {L"2.jpg", L"1.jpg"}) s.picture(name);
       s.earlierPage(expectedPage({"gone.jpg"}));
     }},
    {"FolderAndNamesGbkCannotSpell",
     [](Scene& s) {
       s.folder = s.top / L"图片\U0001F600한국";
       s.makeFolder();
       s.picture(L"\U0001F600.jpg", "&#x1F600;.jpg");
       s.picture(L"한글.png", "&#xD55C;&#xAE00;.png");
       s.picture(L"€5.jpg", "&euro;5.jpg");  // in GBK, but not in GB2312, which the page declares
       s.picture(L"图片.jpg");
     }},
    {"NamesWithPunctuationAndDots",
     [](Scene& s) {
       s.makeFolder();
       s.picture(L"a&b.jpg", "a&amp;b.jpg");
       s.picture(L"50%.jpg", "50%25.jpg");
       s.picture(L"#1.jpg", "%231.jpg");
       for (const wchar_t* name : {L"it's.jpg", L"a;b.jpg", L"a+b.jpg", L"a=b.jpg", L"[1].jpg", L"{2}.jpg",
                                   L"a^b.jpg", L"a`b.jpg", L"~a.jpg", L"a!.jpg", L"a@b.jpg", L"$a.jpg", L"a,b.jpg",
                                   L"with space.jpg", L"..leading.jpg", L".jpg", L"a.b.c.jpg", L"no extension"})
         s.picture(name);
     }},
    {"NoFiles", [](Scene& s) { s.makeFolder(); }},
    {"OneFile",
     [](Scene& s) {
       s.makeFolder();
       s.picture(L"1.png");
     }},
    {"TwelveFiles",
     [](Scene& s) {
       s.makeFolder();
       for (int i = 1; i <= 12; ++i) s.picture(std::to_wstring(i) + L".jpg");
     }},
    // A shop's whole archive, and a large one. Under Wine every new name costs a read of the
    // whole folder (a name differing only in case must not be there), so the creation grows with
    // the square of the count: 10,000 files take half a minute there, 100,000 most of an hour. The
    // host makes both beforehand (many_pictures.py), where it takes a moment.
    {"TenThousandFiles", [](Scene& s) { s.preparedPictures(L"ten-thousand-files", 10000); }},
    {"AHundredThousandFiles", [](Scene& s) { s.preparedPictures(L"many-pictures", 100000); }},
    {"SubFoldersOnly",
     [](Scene& s) {
       s.makeFolder();
       for (const wchar_t* sub : {L"主图", L"详情", L"1.jpg"}) {
         CreateDirectoryW((s.folder + L"\\" + sub).c_str(), nullptr);
         driver::writeBytes(s.folder + L"\\" + sub + L"\\inside.jpg", "picture");
       }
     }},
    {"PageEditedByTheUserKept",
     [](Scene& s) {
       s.makeFolder();
       s.picture(L"1.png");
       s.earlierPage(editedPage(s.freshPage()));
       s.outcome = Outcome::kept;
     }},
    {"PageOfWordsOwnHtmlKept",
     [](Scene& s) {
       s.makeFolder();
       s.picture(L"1.png");
       s.earlierPage(wordsPage);
       s.outcome = Outcome::kept;
     }},
    {"PageOfWordsOwnHtmlReplacedOnYes",
     [](Scene& s) {
       s.makeFolder();
       s.picture(L"1.png");
       s.earlierPage(wordsPage);
       s.user.answer = true;
       s.questions = 1;
     }},
    {"DialogCancelled",
     [](Scene& s) {
       s.makeFolder();
       s.picture(L"1.png");
       s.user.choice.reset();
       s.outcome = Outcome::nothing;
     }},
    {"DialogGivesAFolderThatIsNotThere",
     [](Scene& s) {
       s.folder = s.top / L"不存在";
       s.outcome = Outcome::notFound;
     }},
    // The page linked into the folder from elsewhere (made by the host): neither the file it
    // points to nor the link is changed, even when the user agrees to replace the page.
    {"PageLinkedFromElsewhere",
     [](Scene& s) {
       std::optional<std::wstring> prepared = driver::hostFolder(L"linked-page");
       if (!prepared) GTEST_SKIP() << "no linked page was made for this run";
       s.folder = *prepared + L"\\pictures";
       s.pictures = {{L"1.png", "1.png"}};
       s.earlier = driver::readBytes(s.page());
       s.outside = extended(*prepared + L"\\elsewhere\\报价单.html");
       s.user.answer = true;
       s.questions = 1;
       s.refusedBecause("是一个链接，指向另一个文件");
     }},
    // A build killed between writing its copy and the replace left the copy; the next build
    // clears it away and lists no row for it. The copy of a writer still running stays; one named
    // by a running process's id but another start is a killed writer's whose id was given again,
    // and goes, as does one of an older version that names this process's id alone.
    {"CopyOfAKilledBuildIsClearedAway",
     [](Scene& s) {
       s.makeFolder();
       s.picture(L"1.png");
       s.earlierPage(s.freshPage());
       const std::wstring elsewhere = s.top / L"另一个文件.txt";
       driver::writeBytes(elsewhere, "held");
       s.besideIt.push_back(L"另一个文件.txt");
       s.running.emplace(driver::tool(L"hold_file"), std::vector<std::wstring>{elsewhere, L"rwd"}, true);
       ASSERT_EQ(s.running->readLine(), "ready");
       driver::Process killed(driver::tool(L"killed_write"), {s.page()});
       ASSERT_EQ(killed.wait(), 3u);
       const std::wstring left = driver::pageTemporary(killed.id(), killed.startTime());
       ASSERT_TRUE(driver::exists(extended(s.folder + L"\\" + left)));
       s.cleared.push_back(left);
       const DWORD running = s.running->id();
       driver::writeBytes(extended(s.folder + L"\\" + driver::pageTemporary(running, s.running->startTime())),
                          "another writer's copy");
       for (const std::wstring& reused :
            {driver::pageTemporary(running, s.running->startTime() - 1), driver::pageTemporary(GetCurrentProcessId(), 0, 1)}) {
         driver::writeBytes(extended(s.folder + L"\\" + reused), "a killed writer's copy");
         s.cleared.push_back(reused);
       }
     }},
    // A file of the user's named like the one Wine's replace makes for a moment is a picture like
    // any other, and stays as it is; the replace leaves none of its own behind.
    {"UsersFileNamedLikeAReplacesOwnIsARow",
     [](Scene& s) {
       s.makeFolder();
       s.picture(L"1.png");
       s.picture(L"rf12.tmp");
       s.earlierPage(expectedPage({"1.png"}));
     }},
    // Another program reads the page over and over during the build: it reads the earlier page
    // or the new one, whole, never a part of either.
    {"PageReadOverAndOverMeanwhile",
     [](Scene& s) {
       s.makeFolder();
       s.picture(L"1.png");
       s.earlierPage(expectedPage({"gone.png", "1.png"}));
       s.reader.emplace(driver::tool(L"read_loop"), std::vector<std::wstring>{s.page(), L"r"}, true);
       ASSERT_EQ(s.reader->readLine(), "ready");
     }},
};

std::vector<Row> allRows() {
  std::vector<Row> out = holderRows();
  for (Row& row : failedCallRows()) out.push_back(std::move(row));
  for (const Row& row : rows) out.push_back(row);
  return out;
}

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

class Faults : public ::testing::TestWithParam<Row> {};

TEST_P(Faults, EndAsTheUserMustSeeThem) {
  Scene s;
  s.user.choice = s.folder;
  ASSERT_NO_FATAL_FAILURE(GetParam().arrange(s));
  if (IsSkipped()) return;
  driver::ShellHook shell;  // taken only now: other tests wait for it while it is held
  if (s.user.choice) s.user.choice = s.folder;  // the row may have moved it
  const std::vector<std::wstring> before = entries(s.folder);
  const std::string field = lossy(s.folder) + "\\";
  const std::string shownPage = field + "报价单.html";

  pricelist::Program program(s.user);
  ULONGLONG start = GetTickCount64();
  program.build();
  ULONGLONG ms = GetTickCount64() - start;
  if (s.pictures.size() > 1000) {  // a figure to look at, not to test
    ::testing::Test::RecordProperty("buildMs", std::to_string(ms));
    std::printf("building over %zu files: %llu ms\n", s.pictures.size(), ms);
  }
  if (s.holder) {
    s.holder->closeInput();
    EXPECT_EQ(s.holder->wait(), 0u);
  }
  std::vector<std::string> readMeanwhile;
  if (s.reader) {
    s.reader->closeInput();
    std::string said = s.reader->readAll();
    EXPECT_EQ(s.reader->wait(), 0u);
    for (std::size_t at = 0; at < said.size() && said.compare(at, 3, "end") != 0;) {
      std::size_t lineEnd = said.find('\n', at);
      ASSERT_NE(lineEnd, std::string::npos) << said;
      std::size_t length = std::stoul(said.substr(at, lineEnd - at));
      readMeanwhile.push_back(said.substr(lineEnd + 1, length));
      at = lineEnd + 1 + length;
    }
    ::testing::Test::RecordProperty("differentContentsRead", std::to_string(readMeanwhile.size()));
  }
  const pricelist::WorkSheet& sheet = program.sheet();
  const std::string page = expectedPage(s.sources());
  std::optional<std::string> onDisk = driver::readBytes(s.page());

  switch (s.outcome) {
    case Outcome::built: {
      bool asked = s.questions > 0;  // a changed page: asked about, then kept
      EXPECT_EQ(s.user.questions.size(), s.questions);
      ASSERT_EQ(s.user.messages.size(), 1u);
      // A changed page was kept, byte for byte, in a folder of its own, and the message says where.
      const std::string kept = "\r\n\r\n原来的报价单已原样备份在：\r\n";
      if (asked) {
        EXPECT_TRUE(s.user.messages[0].starts_with(completion + kept)) << s.user.messages[0];
        std::vector<std::wstring> copies = entries(s.folder + L"\\报价单备份");
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(s.user.messages[0], completion + kept + field + "报价单备份\\" + gbk(copies[0]));
        EXPECT_TRUE(driver::readBytes(s.folder + L"\\报价单备份\\" + copies[0]) == s.earlier);
      } else {
        EXPECT_EQ(s.user.messages, std::vector<Text>{completion});
      }
      EXPECT_TRUE(onDisk == page) << "the page as the program builds it";
      // A set: a folder of 100,000 names is no list to search once per name.
      std::set<std::wstring> expected{L"报价单.html"};
      if (asked) expected.insert(L"报价单备份");
      for (const auto& picture : s.pictures) expected.insert(picture.first);
      const std::set<std::wstring> cleared(s.cleared.begin(), s.cleared.end());
      for (const std::wstring& name : before)
        if (!cleared.contains(name)) expected.insert(name);
      EXPECT_TRUE(entries(s.folder) == std::vector<std::wstring>(expected.begin(), expected.end()))
          << "the pictures, the page and nothing else";
      // Nothing of the build's ever lies outside the picture folder, not for a moment either
      // (Wine's replace without a backup name made its file in the parent of a folder that deep).
      if (s.folder.starts_with(s.top.path() + L"\\")) {
        const std::wstring parent = s.folder.substr(0, s.folder.find_last_of(L'\\'));
        std::vector<std::wstring> there = s.besideIt;
        there.push_back(s.folder.substr(parent.size() + 1));
        EXPECT_EQ(entries(parent), sorted(std::move(there)));
      }
      EXPECT_EQ(sheet.rowCount(fileTable), s.pictures.size());
      EXPECT_EQ(sheet.caption(fileCountCaption), "此文件夹中共有" + std::to_string(s.pictures.size()) + "张");
      EXPECT_EQ(s.user.opened, std::vector<Text>{field});
      ASSERT_TRUE(driver::waitFor([&] { return !shell.opened().empty(); })) << "the shell opens the folder";
      std::vector<std::wstring> opened = shell.opened();
      ASSERT_EQ(opened.size(), 1u);
      EXPECT_EQ(identity(opened[0]), identity(s.folder)) << gbk(opened[0]);
      break;
    }
    case Outcome::refused: {
      ASSERT_EQ(s.user.messages.size(), 1u);
      const Text& said = s.user.messages[0];
      EXPECT_TRUE(said.starts_with("报价单没有保存成功：\r\n" + shownPage + "\r\n")) << said;
      EXPECT_NE(said.find(s.reason), std::string::npos) << said;
      EXPECT_EQ(s.user.questions.size(), s.questions);
      EXPECT_TRUE(s.user.opened.empty());
      EXPECT_EQ(onDisk, s.earlier) << "the earlier page as it was";
      // A page asked about was copied before the write, and the copy stays, named: another
      // instance may have found it and made none of its own.
      const bool copied = s.questions > 0 && !s.deleted && !s.movedTo;
      const std::wstring copies = s.folder + L"\\报价单备份";
      if (copied) {
        std::vector<std::wstring> kept = entries(copies);
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(driver::readBytes(copies + L"\\" + kept[0]), s.earlier);
        EXPECT_TRUE(said.ends_with("\r\n原来的文件没有被改动。它也已经原样备份在：\r\n" + field + "报价单备份\\" + gbk(kept[0])))
            << said;
      } else {
        EXPECT_EQ(said.ends_with("\r\n原来的文件没有被改动。"), s.earlier.has_value()) << said;
      }
      if (s.deleted) {
        EXPECT_TRUE(entries(s.top.path()).empty());
      } else {
        std::vector<std::wstring> expected = before;
        if (copied) {
          expected.push_back(L"报价单备份");
          expected = sorted(std::move(expected));
        }
        EXPECT_EQ(entries(s.movedTo.value_or(s.folder)), expected) << "no temporary file left";
      }
      if (copied) driver::removeTree(copies);  // a folder of the host's is used again
      EXPECT_TRUE(sheet.read(codeText) == page) << "the work sheet holds the page that was not saved";
      break;
    }
    case Outcome::kept:
      EXPECT_EQ(s.user.questions.size(), 1u);
      EXPECT_TRUE(s.user.messages.empty());
      EXPECT_TRUE(s.user.opened.empty());
      EXPECT_EQ(onDisk, s.earlier);
      EXPECT_EQ(entries(s.folder), before);
      break;
    case Outcome::notFound:
      ASSERT_EQ(s.user.messages.size(), 1u);
      EXPECT_TRUE(s.user.messages[0].starts_with("找不到这个文件夹：\r\n" + lossy(s.folder) + "\r\n"))
          << s.user.messages[0];
      EXPECT_TRUE(s.user.questions.empty());
      EXPECT_TRUE(s.user.opened.empty());
      EXPECT_FALSE(driver::exists(extended(s.folder)));
      EXPECT_TRUE(entries(s.top.path()).empty());
      break;
    case Outcome::nothing:
      EXPECT_TRUE(s.user.messages.empty());
      EXPECT_TRUE(s.user.questions.empty());
      EXPECT_TRUE(s.user.opened.empty());
      EXPECT_EQ(entries(s.folder), before);
      EXPECT_EQ(sheet.read(folderField), "");
      break;
  }
  if (s.outcome != Outcome::built) {
    EXPECT_TRUE(shell.opened().empty());
  }
  for (const std::string& content : readMeanwhile)
    EXPECT_TRUE(content == s.earlier || content == page) << "read meanwhile: " << content;
  if (s.outside) {
    EXPECT_EQ(driver::readBytes(*s.outside), s.earlier) << "the file outside the folder as it was";
    EXPECT_EQ(identity(s.page()), identity(*s.outside)) << "the link still leads there";
  }
  if (!s.deleted && !s.movedTo && driver::exists(extended(s.folder)))
    SetFileAttributesW(extended(s.folder).c_str(), FILE_ATTRIBUTE_NORMAL);  // so that it can go
}

INSTANTIATE_TEST_SUITE_P(Table, Faults, ::testing::ValuesIn(allRows()),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// ---- Builds killed or raced at a chosen moment, and the folder of kept pages as it is found.

const std::string sellersText = "红色连衣裙 99元";
const std::string savedLater = "蓝色衬衫 59元";

// The program's page for the pictures with the seller's text typed into its first row.
std::string sellersPage(const std::string& text, const std::vector<std::string>& sources = {"1.png", "2.png"}) {
  std::string page = expectedPage(sources);
  page.insert(page.find("&nbsp;"), text);
  return page;
}

// A picture folder with the seller's page in it; `deep`: in a folder whose path is longer than
// MAX_PATH characters.
struct SellersFolder {
  TempFolder top{L"中断"};
  std::wstring parent, folder;
  std::string earlier = sellersPage(sellersText);
  explicit SellersFolder(bool deep = false)
      : parent(deep ? driver::deepFolder(top.path(), 300) : top.path()), folder(parent + L"\\商品图片") {
    CreateDirectoryW(extended(folder).c_str(), nullptr);
    for (const wchar_t* name : {L"1.png", L"2.png"}) driver::writeBytes(extended(folder + L"\\" + name), "picture");
    save(earlier);
  }
  std::wstring page() const { return folder + L"\\报价单.html"; }
  std::wstring copies() const { return folder + L"\\报价单备份"; }
  std::string field() const { return gbk(folder) + "\\"; }
  void save(const std::string& bytes) const { driver::writeBytes(extended(page()), bytes); }
  std::optional<std::string> onDisk() const { return driver::readBytes(extended(page())); }
  std::vector<std::string> keptCopies() const {
    std::vector<std::string> out;
    for (const std::wstring& name : entries(copies()))
      out.push_back(driver::readBytes(extended(copies() + L"\\" + name)).value_or(""));
    return out;
  }
  // Nothing empty or partial anywhere: no file of the moment left, every kept copy a whole page.
  void expectNothingHalfDone() const {
    for (const std::wstring& name : entries(folder)) EXPECT_FALSE(name.ends_with(L".tmp")) << gbk(name);
    for (const std::wstring& name : entries(copies())) {
      EXPECT_FALSE(name.ends_with(L".tmp")) << gbk(name);
      std::optional<std::string> bytes = driver::readBytes(extended(copies() + L"\\" + name));
      EXPECT_TRUE(bytes && bytes->ends_with("</html>")) << gbk(name) << " is a whole page";
    }
  }
};

// The names of the killed build's files beside the page given the id `id` instead of its own, as
// when the system gives that id to another process once the killed one is gone.
void giveTheIdTo(const SellersFolder& f, DWORD killed, DWORD id) {
  const std::wstring was = L"报价单.html." + std::to_wstring(killed) + L"-";
  for (const std::wstring& name : entries(f.folder))
    if (name.starts_with(was))
      MoveFileW(extended(f.folder + L"\\" + name).c_str(),
                extended(f.folder + L"\\报价单.html." + std::to_wstring(id) + L"-" + name.substr(was.size())).c_str());
}

// A build killed at each moment, then a rebuild that keeps what was filled in: the seller's text
// is in the page afterwards, each copy in 报价单备份 is whole, nothing half-done is left, and the
// message says where the copy is. A killed build's files are its own also when its process id is
// given again (to the rebuild, or to another program that runs); what an older version's replace
// under Wine left (rf*.tmp) is recovered as the others are; and in a folder deeper than MAX_PATH
// characters nothing ever leaves the folder.
TEST(KilledBuilds, TheRebuildAfterAKillKeepsEveryWordTheSellerSaved) {
  enum Then { asItIs, onlyTheReplacesFile, idGivenToTheRebuild, idGivenToAnother };
  struct Point {
    const wchar_t* name;
    std::size_t copiesLeft;  // by the killed build
    bool pageInPlace;        // after the kill
    bool copiedAgain;        // else the copy there holds the page the rebuild reads
    Then then = asItIs;
    bool deep = false;
  } points[] = {{L"question", 0, true, true},
                {L"copy", 1, true, false},
                {L"temporary", 1, true, false},
                {L"offname", 1, false, true},
                {L"replaced", 1, true, true},
                {L"rf", 1, false, true},
                {L"rf", 1, false, false, onlyTheReplacesFile},
                {L"offname", 1, false, true, idGivenToTheRebuild},
                {L"offname", 1, false, true, idGivenToAnother},
                {L"offname", 1, false, true, asItIs, true}};
  for (const Point& point : points) {
    SCOPED_TRACE(gbk(point.name) + " then " + std::to_string(point.then) + (point.deep ? " deep" : ""));
    SellersFolder f(point.deep);
    driver::Process killed(driver::tool(L"killed_build"), {f.folder, point.name});
    ASSERT_EQ(killed.wait(), 3u);
    EXPECT_EQ(f.keptCopies().size(), point.copiesLeft);
    EXPECT_EQ(f.onDisk().has_value(), point.pageInPlace);
    for (const std::string& copy : f.keptCopies()) EXPECT_EQ(copy, f.earlier);
    EXPECT_EQ(entries(f.parent), std::vector<std::wstring>{L"商品图片"}) << "nothing outside the picture folder";
    std::optional<driver::Process> another;
    TempFolder elsewhere(L"另一个程序");
    if (point.then == onlyTheReplacesFile)
      for (const std::wstring& name : entries(f.folder))
        if (name.starts_with(L"报价单.html.")) DeleteFileW(extended(f.folder + L"\\" + name).c_str());
    if (point.then == idGivenToTheRebuild) giveTheIdTo(f, killed.id(), GetCurrentProcessId());
    if (point.then == idGivenToAnother) {
      driver::writeBytes(elsewhere / L"held", "held");
      another.emplace(driver::tool(L"hold_file"), std::vector<std::wstring>{elsewhere / L"held", L"r"}, true);
      ASSERT_EQ(another->readLine(), "ready");
      giveTheIdTo(f, killed.id(), another->id());
    }

    ScriptedUser user;
    user.choice = f.folder;
    user.threeWay = pricelist::Answer::yes;
    pricelist::Program program(user);
    program.build();

    ASSERT_EQ(user.questions.size(), 1u);
    EXPECT_EQ(user.questions[0].starts_with("文件夹里没有 报价单.html，只有上一次没做完的一份"), !point.pageInPlace)
        << user.questions[0];
    std::optional<std::string> page = f.onDisk();
    ASSERT_TRUE(page);
    EXPECT_NE(page->find("<td height=\"104\">" + sellersText + "</td>"), std::string::npos) << *page;
    std::vector<std::wstring> copies = entries(f.copies());
    ASSERT_EQ(copies.size(), point.copiesLeft + (point.copiedAgain ? 1 : 0));
    ASSERT_EQ(user.messages.size(), 1u);
    const std::string said = point.copiedAgain ? "原来的报价单已原样备份在：" : "原来的报价单和备份里最近的一份一模一样，没有再备份一次：";
    EXPECT_TRUE(user.messages[0].starts_with(completion + "\r\n\r\n" + said + "\r\n" + f.field() + "报价单备份\\"))
        << user.messages[0];
    EXPECT_NE(user.messages[0].find("新图片 0 张"), std::string::npos) << "no row for what the kill left";
    for (const std::string& copy : f.keptCopies()) EXPECT_NE(copy.find(sellersText), std::string::npos);
    f.expectNothingHalfDone();
    EXPECT_TRUE(entries(f.folder) == sorted({L"1.png", L"2.png", L"报价单.html", L"报价单备份"}));
    EXPECT_EQ(entries(f.parent), std::vector<std::wstring>{L"商品图片"});
  }
}

// Another writer that puts its page there in the replace's gap, after the earlier page was taken
// off its name: the build's copy of the earlier page is then the only one, and stays.
std::wstring otherWritersPage;
BOOL WINAPI anotherWriterInTheGap(LPCWSTR replaced, LPCWSTR, LPCWSTR backup, DWORD, LPVOID, LPVOID) {
  MoveFileExW(replaced, backup, 0);
  driver::writeBytes(replaced, "另一个程序的报价单");
  otherWritersPage = replaced;
  SetLastError(ERROR_UNABLE_TO_MOVE_REPLACEMENT_2);
  return FALSE;
}

// The page saved once more while the question is open, or between the copy and the replace: it
// is read again and asked about again, and what the seller saved last is what is kept; another
// writer in the replace's gap: the copy stays and the message says where.
TEST(Races, WhatTheSellerSavedLastIsWhatIsKept) {
  enum When { duringTheQuestion, beforeTheReplace, inTheReplacesGap };
  for (When when : {duringTheQuestion, beforeTheReplace, inTheReplacesGap}) {
    SCOPED_TRACE(static_cast<int>(when));
    SellersFolder f;
    const std::string later = sellersPage(savedLater);
    ScriptedUser user;
    user.choice = f.folder;
    user.threeWay = pricelist::Answer::yes;
    auto save = [&] { f.save(later); };
    if (when == duringTheQuestion) user.whileAsked = save;
    if (when == beforeTheReplace) user.beforeWrite = [&] { std::exchange(user.beforeWrite, nullptr), save(); };
    if (when == inTheReplacesGap) user.pageCalls.replaceFile = anotherWriterInTheGap;
    pricelist::Program program(user);
    program.build();

    std::optional<std::string> page = f.onDisk();
    std::vector<std::string> copies = f.keptCopies();
    ASSERT_EQ(user.messages.size(), 1u);
    const Text& said = user.messages[0];
    if (when == inTheReplacesGap) {
      EXPECT_EQ(user.questions.size(), 1u);
      EXPECT_EQ(page, "另一个程序的报价单");
      EXPECT_EQ(copies, std::vector<std::string>{f.earlier});
      EXPECT_TRUE(said.starts_with("报价单没有保存成功：")) << said;
      EXPECT_NE(said.find("另一个程序"), std::string::npos) << said;
      EXPECT_EQ(said.find("原来的文件没有被改动"), std::string::npos) << said;
      EXPECT_NE(said.find("它原样备份在：\r\n" + f.field() + "报价单备份\\报价单-"), std::string::npos) << said;
    } else {
      ASSERT_EQ(user.questions.size(), 2u);
      EXPECT_TRUE(user.questions[1].starts_with("就在刚才，报价单.html 又被保存过")) << user.questions[1];
      ASSERT_TRUE(page);
      EXPECT_NE(page->find(savedLater), std::string::npos);
      EXPECT_EQ(page->find(sellersText), std::string::npos);
      // The copy made before the second save stays: that page is in no other file now.
      std::vector<std::string> expected = {later};
      if (when == beforeTheReplace) expected = {f.earlier, later};
      std::sort(copies.begin(), copies.end());
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(copies, expected);
      EXPECT_TRUE(said.starts_with(completion)) << said;
    }
    f.expectNothingHalfDone();
  }
}

// What happens to the page right after the build's last check of it, before its replace.
std::function<void(const wchar_t* page)> afterTheLastCheck;
BOOL WINAPI replacingAfterASave(LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup, DWORD flags, LPVOID, LPVOID) {
  if (afterTheLastCheck) std::exchange(afterTheLastCheck, nullptr)(replaced);
  return ReplaceFileW(replaced, replacement, backup, flags, nullptr, nullptr);
}

// The path a message names after `said`, up to the end of its line.
std::string namedAfter(const std::string& text, const std::string& said) {
  std::size_t at = text.find(said);
  if (at == std::string::npos) return {};
  at += said.size();
  return text.substr(at, text.find("\r\n", at) - at);
}

// The copy in 报价单备份 a message names after `said`, as it is on disk; nothing when the message
// names none there.
std::optional<std::string> copyNamed(const SellersFolder& f, const std::string& text, const std::string& said) {
  const std::string path = namedAfter(text, said), folder = f.field() + "报价单备份\\";
  if (!path.starts_with(folder)) return std::nullopt;
  return driver::readBytes(extended(f.copies() + L"\\" + app::toWide(path.substr(folder.size()))));
}

// A save that truncates the page first and writes it through its handle later, as editors outside
// Windows' sharing rules and network shares save: begun, then done.
HANDLE beginSaving(const std::wstring& page) {
  return CreateFileW(page.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     TRUNCATE_EXISTING, 0, nullptr);
}
void endSaving(HANDLE saving, const std::string& bytes) {
  DWORD written = 0;
  WriteFile(saving, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(saving);
}

// A save in the last moment, after the build's last check and before its replace: what the
// replace takes off the name is compared with what was read and kept whole in 报价单备份, named
// in the message. Also a save that truncates the page first and writes through its handle only
// later: the copy holds the whole save once it is done.
TEST(Races, ASaveRightAfterTheLastCheckIsKeptAndNamed) {
  for (bool truncatedFirst : {false, true}) {
    SCOPED_TRACE(truncatedFirst ? "truncated first, written later" : "saved whole");
    SellersFolder f;
    const std::string later = sellersPage(savedLater);
    HANDLE saving = INVALID_HANDLE_VALUE;
    afterTheLastCheck = [&](const wchar_t* page) {
      if (!truncatedFirst) return driver::writeBytes(page, later);
      saving = beginSaving(page);
    };
    ScriptedUser user;
    user.choice = f.folder;
    user.threeWay = pricelist::Answer::yes;
    user.pageCalls.replaceFile = replacingAfterASave;
    pricelist::Program program(user);
    program.build();
    if (truncatedFirst) {
      ASSERT_NE(saving, INVALID_HANDLE_VALUE);
      endSaving(saving, later);
    }

    ASSERT_EQ(user.messages.size(), 1u);
    const Text& said = user.messages[0];
    EXPECT_TRUE(said.starts_with(completion)) << said;
    EXPECT_EQ(copyNamed(f, said, "这一次保存的内容没有带到新的报价单里，它原样备份在：\r\n"), later) << said;
    std::vector<std::string> copies = f.keptCopies();
    std::sort(copies.begin(), copies.end());
    std::vector<std::string> expected = {f.earlier, later};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(copies, expected);
    std::optional<std::string> page = f.onDisk();
    ASSERT_TRUE(page);
    EXPECT_NE(page->find(sellersText), std::string::npos) << "the page the seller was asked about, kept";
    f.expectNothingHalfDone();
  }
}

// A save that truncates the page first and writes it some moments later, while the question is
// open: the build keeps what it read, waits for the save to end, and asks again about what was
// saved; a page still empty then is said to be so, and Cancel leaves it to the save.
TEST(Races, AnEmptiedPageIsAPageBeingSaved) {
  for (bool doneInTime : {true, false}) {
    SCOPED_TRACE(doneInTime ? "saved within the pause" : "still empty after it");
    SellersFolder f;
    const std::string later = sellersPage(savedLater);
    HANDLE saving = INVALID_HANDLE_VALUE;
    std::thread writer;
    ScriptedUser user;
    user.choice = f.folder;
    user.threeWay = pricelist::Answer::yes;
    user.whileAsked = [&] {
      saving = beginSaving(extended(f.page()));
      if (doneInTime)
        writer = std::thread([&] {
          Sleep(1000);
          endSaving(saving, later);
        });
    };
    pricelist::Program program(user);
    program.build();
    if (writer.joinable()) writer.join();
    if (!doneInTime) endSaving(saving, later);

    ASSERT_EQ(user.questions.size(), 2u);
    const Text& again = user.questions[1];
    std::optional<std::string> page = f.onDisk();
    ASSERT_TRUE(page);
    if (doneInTime) {
      EXPECT_TRUE(again.starts_with("就在刚才，报价单.html 又被保存过")) << again;
      EXPECT_EQ(copyNamed(f, again, "它改动之前的样子已经原样备份在：\r\n"), f.earlier) << again;
      EXPECT_NE(page->find(savedLater), std::string::npos) << *page;
      ASSERT_EQ(user.messages.size(), 1u);
      EXPECT_TRUE(user.messages[0].starts_with(completion)) << user.messages[0];
    } else {
      EXPECT_TRUE(again.starts_with("文件夹里的 报价单.html 现在是空的")) << again;
      EXPECT_EQ(copyNamed(f, again, "它刚才的样子已经原样备份在：\r\n"), f.earlier) << again;
      EXPECT_EQ(page, later) << "left to the save";
      EXPECT_TRUE(user.messages.empty());
    }
    EXPECT_EQ(f.keptCopies().front(), f.earlier);
    f.expectNothingHalfDone();
  }
}

// The folder swapped for another of the same name while the question is open: the page there is
// asked about as the folder is listed now, and the page written shows the pictures that are there.
TEST(Races, AFolderSwappedWhileAskedIsListedAgain) {
  SellersFolder f;
  const std::string other = sellersPage(savedLater, {"3.png"});
  ScriptedUser user;
  user.choice = f.folder;
  user.threeWay = pricelist::Answer::yes;
  user.whileAsked = [&] {
    ASSERT_TRUE(MoveFileW(f.folder.c_str(), (f.parent + L"\\原来的").c_str()));
    CreateDirectoryW(f.folder.c_str(), nullptr);
    driver::writeBytes(f.folder + L"\\3.png", "picture");
    f.save(other);
  };
  pricelist::Program program(user);
  program.build();
  ASSERT_EQ(user.questions.size(), 2u);
  EXPECT_EQ(user.questions[1].find("1.png"), std::string::npos) << user.questions[1];
  std::optional<std::string> page = f.onDisk();
  ASSERT_TRUE(page);
  EXPECT_NE(page->find("src=\"3.png\""), std::string::npos) << *page;
  EXPECT_EQ(page->find("src=\"1.png\""), std::string::npos) << *page;
  EXPECT_NE(page->find(savedLater), std::string::npos) << *page;
  EXPECT_EQ(f.keptCopies(), std::vector<std::string>{other});
  EXPECT_EQ(driver::readBytes(f.parent + L"\\原来的\\报价单.html"), f.earlier) << "the folder swapped away as it was";
}

BOOL WINAPI writingTheDiskFull(HANDLE, LPCVOID, DWORD, LPDWORD written, LPOVERLAPPED) {
  *written = 0;
  SetLastError(ERROR_DISK_FULL);
  return FALSE;
}

// 报价单备份 as the build finds it. Only a folder of the picture folder's own takes a copy; a folder
// is removed only when this build made it and no copy could be made in it. A copy made stays,
// also when the page's write fails after it: another instance may have found it and made none.
TEST(KeptPagesFolder, AsTheBuildFindsIt) {
  enum Failing { nothing, thePage, theCopy };
  struct Case {
    const char* what;
    std::function<void(SellersFolder&)> arrange;
    Failing failing;
    const char* says;     // nothing: built
    bool folderAfter;     // 报价单备份 is there afterwards
  } cases[] = {
      {"made by the build", [](SellersFolder&) {}, nothing, nullptr, true},
      {"the user's own empty folder", [](SellersFolder& f) { CreateDirectoryW(f.copies().c_str(), nullptr); }, nothing,
       nullptr, true},
      {"made by the build, the page's write fails", [](SellersFolder&) {}, thePage, "磁盘空间不足", true},
      {"the user's own empty folder, the page's write fails",
       [](SellersFolder& f) { CreateDirectoryW(f.copies().c_str(), nullptr); }, thePage, "磁盘空间不足", true},
      {"made by the build, the disk full for the copy", [](SellersFolder&) {}, theCopy, "原来的报价单没能备份到", false},
      {"a file", [](SellersFolder& f) { driver::writeBytes(f.copies(), "a file of the user's"); }, nothing,
       "名叫“报价单备份”的文件（不是文件夹）", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SellersFolder f;
    c.arrange(f);
    std::vector<std::wstring> before = entries(f.folder);
    ScriptedUser user;
    user.choice = f.folder;
    user.threeWay = pricelist::Answer::no;
    if (c.failing == thePage) user.pageCalls.writeFile = writingTheDiskFull;
    if (c.failing == theCopy) user.copyCalls.writeFile = writingTheDiskFull;
    pricelist::Program program(user);
    program.build();
    ASSERT_EQ(user.messages.size(), 1u);
    const Text& said = user.messages[0];
    EXPECT_EQ(driver::exists(f.copies()), c.folderAfter);
    if (c.says) {
      EXPECT_NE(said.find(c.says), std::string::npos) << said;
      EXPECT_NE(said.find("原来的文件没有被改动。"), std::string::npos) << said;
      EXPECT_EQ(f.onDisk(), f.earlier);
      if (c.failing == thePage) {
        EXPECT_EQ(f.keptCopies(), std::vector<std::string>{f.earlier});
        EXPECT_EQ(copyNamed(f, said, "它也已经原样备份在：\r\n"), f.earlier) << said;
        if (std::find(before.begin(), before.end(), L"报价单备份") == before.end()) {
          before.push_back(L"报价单备份");
          before = sorted(std::move(before));
        }
      } else if (c.folderAfter && c.failing != nothing) {
        EXPECT_TRUE(entries(f.copies()).empty());
      }
      EXPECT_EQ(entries(f.folder), before);
    } else {
      EXPECT_TRUE(said.starts_with(completion)) << said;
      EXPECT_EQ(f.keptCopies(), std::vector<std::string>{f.earlier});
      EXPECT_EQ(f.onDisk(), expectedPage({"1.png", "2.png"}));
    }
    f.expectNothingHalfDone();
  }
}

// A shell command of the machine Wine runs on, `arguments` handed to it as $1, $2 …: what a program
// under Wine cannot do itself (make a symbolic link). Wine starts such a program but cannot wait
// for it: the command leaves a mark when it is done, and it is done when the mark is there. False
// where there is no such machine, or the command failed.
bool onTheHost(const std::string& script, std::vector<std::wstring> arguments) {
  using ToUnix = char*(CDECL*)(LPCWSTR);
  auto toUnix = reinterpret_cast<ToUnix>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (!toUnix || !driver::exists(L"Z:\\bin\\sh")) return false;
  TempFolder marks(L"主机");
  const std::wstring done = marks / L"done";
  arguments.insert(arguments.begin(), marks.path());
  // Wine hands the command line on split as Windows splits one: in double quotes, \" for a quote.
  std::wstring quoted;
  for (wchar_t c : app::toWide(script + " && : > \"$0/done\"")) quoted += c == L'"' ? std::wstring(L"\\\"") : std::wstring(1, c);
  std::wstring command = L"/bin/sh -c \"" + quoted + L"\"";
  for (const std::wstring& argument : arguments) {
    char* unix = toUnix(argument.c_str());
    if (!unix) return false;
    int n = MultiByteToWideChar(CP_UTF8, 0, unix, -1, nullptr, 0);
    std::wstring wide(n > 0 ? n - 1 : 0, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, unix, -1, wide.data(), n);
    HeapFree(GetProcessHeap(), 0, unix);
    command += L" \"" + wide + L"\"";
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(L"/bin/sh", command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return false;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return driver::waitFor([&] { return driver::exists(done); }, 10000, L"the host's command to be done");
}

// 报价单备份 swapped for a link to a folder outside in the moment after the build looked at it:
// right before the copy is made, or before a killed build's part of a copy is cleared away.
// Nothing is written outside, nothing there is removed, and nothing is replaced.
std::wstring swapFolder, swapOutside;
bool swapped = false;
HANDLE WINAPI swappingBeforeTheFile(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                    DWORD disposition, DWORD flags, HANDLE model) {
  if (!swapped && std::wstring_view(name).find(L"报价单备份") != std::wstring_view::npos) {
    swapped = true;
    EXPECT_TRUE(onTheHost("mv \"$1\" \"$1-real\" && ln -s \"$2\" \"$1\"", {swapFolder, swapOutside}));
  }
  return CreateFileW(name, access, share, security, disposition, flags, model);
}

TEST(KeptPagesFolder, SwappedForALinkAfterItsCheckLeadsNothingOutside) {
  for (bool killedPart : {false, true}) {
    SCOPED_TRACE(killedPart ? "before a killed build's part is cleared" : "before the copy");
    SellersFolder f;
    const std::wstring outside = f.top / L"别处";
    CreateDirectoryW(outside.c_str(), nullptr);
    CreateDirectoryW(f.copies().c_str(), nullptr);
    // Of a process that cannot be running: ids are multiples of 4.
    const std::wstring part = L"报价单-20261220-080000.html.4294967293-0.part.tmp";
    if (killedPart)
      for (const std::wstring& in : {f.copies(), outside}) driver::writeBytes(in + L"\\" + part, "part of a copy");
    swapFolder = f.copies();
    swapOutside = outside;
    swapped = false;
    if (!onTheHost("true", {})) GTEST_SKIP() << "no machine under Wine to make a link";
    ScriptedUser user;
    user.choice = f.folder;
    user.threeWay = pricelist::Answer::no;
    user.copyCalls.createFile = swappingBeforeTheFile;
    pricelist::Program program(user);
    program.build();
    EXPECT_TRUE(swapped);
    EXPECT_EQ(entries(outside), killedPart ? std::vector<std::wstring>{part} : std::vector<std::wstring>{})
        << "nothing written or removed outside";
    ASSERT_EQ(user.messages.size(), 1u);
    EXPECT_NE(user.messages[0].find("原来的报价单没能备份到"), std::string::npos) << user.messages[0];
    EXPECT_EQ(f.onDisk(), f.earlier);
  }
}

// Links made by the host, which Wine follows as Windows follows a symbolic link: a 报价单备份
// that leads outside the picture folder takes no copy, and a page linked to another file of its
// own folder is refused as a link.
TEST(KeptPagesFolder, ALinkIsFollowedNowhere) {
  std::optional<std::wstring> prepared = driver::hostFolder(L"linked-page");
  if (!prepared) GTEST_SKIP() << "no linked folders were made for this run";
  {
    const std::wstring folder = *prepared + L"\\linked-copies", outside = *prepared + L"\\outside-copies";
    const std::string earlier = sellersPage(sellersText, {"1.png"});
    driver::writeBytes(folder + L"\\报价单.html", earlier);
    ScriptedUser user;
    user.choice = folder;
    user.threeWay = pricelist::Answer::yes;
    pricelist::Program program(user);
    program.build();
    ASSERT_EQ(user.messages.size(), 1u);
    EXPECT_NE(user.messages[0].find("“报价单备份”是一个链接（或交接点），指向别的地方"), std::string::npos) << user.messages[0];
    EXPECT_EQ(driver::readBytes(folder + L"\\报价单.html"), earlier);
    EXPECT_TRUE(entries(outside).empty()) << "nothing written outside the picture folder";
    EXPECT_TRUE(driver::exists(outside));
    EXPECT_EQ(identity(folder + L"\\报价单备份"), identity(outside)) << "the link stays";
  }
  {
    const std::wstring folder = *prepared + L"\\beside";
    ScriptedUser user;
    user.choice = folder;
    user.answer = true;
    pricelist::Program program(user);
    program.build();
    ASSERT_EQ(user.messages.size(), 1u);
    EXPECT_NE(user.messages[0].find("是一个链接，指向另一个文件"), std::string::npos) << user.messages[0];
    EXPECT_EQ(user.messages[0].find("以外"), std::string::npos) << user.messages[0];
    EXPECT_EQ(driver::readBytes(folder + L"\\其他.html"), "<p>同一个文件夹里的另一个文件</p>");
  }
}

}  // namespace
