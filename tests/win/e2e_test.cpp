// The real program, driven from outside as a user drives it: click the build button, answer the
// folder dialog and the message box, then look at the page in the folder and at what the shell
// was asked to open.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/picture_files.h"
#include "tests/win/program_run.h"

namespace {

using driver::completion;
using driver::expectedPage;
using driver::ProgramRun;
using driver::TempFolder;

TEST(EndToEnd, BuildsThePageOfTheChosenFolder) {
  driver::PicturesAndProgram scene({L"10.png", L"2.png", L"图片.jpg", L"1.png", L"x y%#.png", L"a&b.jpg"});
  auto& [shell, pictures, run] = scene;
  // Two whose files tell their size: a photo its camera turned, and a small PNG.
  driver::writeBytes(pictures / L"图片.jpg", picture_files::jpeg(picture_files::exif(6, true), 4000, 3000));
  driver::writeBytes(pictures / L"x y%#.png", picture_files::png(40, 30));
  ASSERT_NO_FATAL_FAILURE(run.openFolderDialog());
  ASSERT_NO_FATAL_FAILURE(run.choose(pictures.path()));
  HWND box = run.messageBox();
  ASSERT_NE(box, nullptr) << "completion message";
  EXPECT_EQ(driver::messageText(box), completion);
  EXPECT_EQ(driver::visibleButtons(box), std::set<int>{IDOK});
  driver::pressButton(box, IDOK);

  EXPECT_TRUE(driver::waitFor([&] { return !shell.opened().empty(); })) << "the shell opens the folder";
  EXPECT_EQ(shell.opened(), std::vector<std::wstring>{pictures.path()});
  EXPECT_NE(run.close(), STILL_ACTIVE);

  // Explorer's order; names as the image source attribute needs them.
  using expected_page::blankRow;
  EXPECT_EQ(driver::readBytes(pictures / L"报价单.html"),
            expected_page::page({blankRow("1.png"), blankRow("2.png"), blankRow("10.png"), blankRow("a&amp;b.jpg"),
                                 blankRow("x y%25%23.png", "100", "75"), blankRow("图片.jpg", "100", "133")}));
}

// A page already in the folder: the program's own is replaced; one the user changed is kept in a
// copy and replaced by a page that keeps what was filled in, or a fresh one, or left alone, as the
// user answers; one that another program holds stays as it is, which the user is told.
TEST(EndToEnd, AnEarlierPageIsReplacedWhenItIsTheProgramsOwnOrTheUserAgrees) {
  const std::string fresh = expectedPage({"1.png"});
  std::string edited = fresh;
  edited.replace(edited.find("&nbsp;"), 6, "<b>名称和价格</b>");  // filled in by the user
  std::string carried = fresh;
  carried.replace(carried.find("&nbsp;"), 6, "<b>名称和价格</b>");  // kept as the user made it
  enum Answer { none, yes, no, cancel, closeBox };
  struct Case {
    const char* what;
    std::string earlier;
    const wchar_t* heldWith;  // share mode of a program holding it; none: not held
    Answer answer;            // to the question what to do with the changed page
    std::optional<std::string> after;  // the page afterwards; none: the earlier one
  };
  const Case cases[] = {
      {"its own page", fresh, nullptr, none, fresh},
      {"edited, keep what was filled in", edited, nullptr, yes, carried},
      {"edited, a fresh page", edited, nullptr, no, fresh},
      {"edited, leave it", edited, nullptr, cancel, std::nullopt},
      {"edited, the box closed", edited, nullptr, closeBox, std::nullopt},
      {"held by Word", fresh, L"none", none, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    driver::PicturesAndProgram scene;
    auto& [shell, pictures, run] = scene;
    driver::writeBytes(pictures / L"报价单.html", c.earlier);
    std::optional<driver::Process> holder;
    if (c.heldWith) {
      holder.emplace(driver::tool(L"hold_file"), std::vector<std::wstring>{pictures / L"报价单.html", c.heldWith}, true);
      ASSERT_EQ(holder->readLine(), "ready");
    }

    ASSERT_NO_FATAL_FAILURE(run.openFolderDialog());
    ASSERT_NO_FATAL_FAILURE(run.choose(pictures.path()));
    HWND box = run.messageBox();
    ASSERT_NE(box, nullptr);
    bool copied = c.answer == yes || c.answer == no;
    if (c.answer != none) {
      EXPECT_EQ(driver::visibleButtons(box), (std::set<int>{IDYES, IDNO, IDCANCEL}));
      std::wstring question = ProgramRun::textOf(box);
      for (const wchar_t* says : {L"点“是”：保留填好的名称和价格", L"点“否”：做一份全新的、空白的报价单", L"点“取消”：什么都不做"})
        EXPECT_NE(question.find(says), std::wstring::npos);
      LONG yesStyle = GetWindowLongW(GetDlgItem(box, IDYES), GWL_STYLE);
      EXPECT_EQ(yesStyle & BS_TYPEMASK, BS_DEFPUSHBUTTON) << "keeping is the default";
      if (c.answer == closeBox)
        PostMessageW(box, WM_CLOSE, 0, 0);
      else
        driver::pressButton(box, c.answer == yes ? IDYES : c.answer == no ? IDNO : IDCANCEL);
      if (copied) box = run.messageBox(box);
    }
    std::wstring said;
    if (c.answer == none || copied) {
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(driver::visibleButtons(box), std::set<int>{IDOK});
      said = ProgramRun::textOf(box);
      driver::pressButton(box, IDOK);
    }
    if (c.after) {
      EXPECT_TRUE(driver::waitFor([&] { return !shell.opened().empty(); }));
    }
    EXPECT_TRUE(driver::waitFor([&] { return !IsWindow(box); }));
    run.settle();
    EXPECT_FALSE(run.showsMessageBox());
    EXPECT_NE(run.close(), STILL_ACTIVE);
    if (holder) {
      holder->closeInput();
      EXPECT_EQ(holder->wait(), 0u);
    }

    EXPECT_EQ(driver::readBytes(pictures / L"报价单.html"), c.after.value_or(c.earlier));
    std::vector<std::wstring> copies = driver::entries(pictures / L"报价单备份");
    EXPECT_EQ(driver::entries(pictures.path()),
              copied ? (std::vector<std::wstring>{L"1.png", L"报价单.html", L"报价单备份"})
                     : (std::vector<std::wstring>{L"1.png", L"报价单.html"}));
    ASSERT_EQ(copies.size(), copied ? 1u : 0u);
    if (copied) {
      EXPECT_EQ(driver::readBytes(pictures / (L"报价单备份\\" + copies[0])), c.earlier) << "the copy, byte for byte";
      std::wstring report = completion + L"\r\n\r\n原来的报价单已原样备份在：\r\n" + pictures.path() +
                            L"\\报价单备份\\" + copies[0];
      if (c.answer == yes)
        report += L"\r\n\r\n保留了 1 行填好的名称和价格；新图片 0 张，加了空白的行；已经不在文件夹里的图片 0 张，去掉了它们的行（备份里还有）。";
      EXPECT_EQ(said, report);
      // Local time, digits only: 报价单-YYYYMMDD-HHMMSS.html
      EXPECT_EQ(copies[0].size(), std::wstring(L"报价单-20261221-090507.html").size());
      EXPECT_TRUE(copies[0].starts_with(L"报价单-") && copies[0].ends_with(L".html"));
    } else if (c.after) {
      EXPECT_EQ(said, completion);
    }
    EXPECT_EQ(shell.opened(), c.after ? std::vector<std::wstring>{pictures.path()} : std::vector<std::wstring>{});
  }
}

// A page in Word's markup (GB2312; see tests/page/fixtures), built over on the real program:
// every row keeps its name and price, through the platform's own conversions.
TEST(EndToEnd, APageInWordsMarkupKeepsItsNamesAndPrices) {
  const std::string fixtures = PAGE_FIXTURES;  // an ASCII path of the host
  std::optional<std::string> word =
      driver::readBytes(std::wstring(fixtures.begin(), fixtures.end()) + L"\\word-linked-pictures.html");
  ASSERT_TRUE(word.has_value());
  driver::ShellHook shell;
  TempFolder pictures(L"商品图片");
  for (const wchar_t* name : {L"1.jpg", L"2.jpg", L"a&b.jpg", L"图 3.jpg"}) driver::writeBytes(pictures / name, "picture");
  driver::writeBytes(pictures / L"报价单.html", *word);

  ProgramRun run;
  ASSERT_NO_FATAL_FAILURE(run.openFolderDialog());
  ASSERT_NO_FATAL_FAILURE(run.choose(pictures.path()));
  HWND question = run.messageBox();
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(driver::visibleButtons(question), (std::set<int>{IDYES, IDNO, IDCANCEL}));
  driver::pressButton(question, IDYES);
  HWND done = run.messageBox(question);
  ASSERT_NE(done, nullptr);
  std::wstring said = ProgramRun::textOf(done);
  run.ok(done);
  EXPECT_NE(run.close(), STILL_ACTIVE);

  EXPECT_NE(said.find(L"保留了 4 行填好的名称和价格；新图片 0 张"), std::wstring::npos);
  std::vector<std::wstring> copies = driver::entries(pictures / L"报价单备份");
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(driver::readBytes(pictures / (L"报价单备份\\" + copies[0])), word);
  auto row = [](const std::string& number, const std::string& source, const std::string& name, const std::string& price) {
    return "  <tr>\r\n    <td height=\"104\">" + number + "</td>\r\n    <td><img src=\"" + source +
           "\" width=\"100\"  /></td>\r\n    <td>" + name + "</td>\r\n    <td>" + price + "</td>\r\n  </tr>";
  };
  std::string page = expectedPage({});
  // In the user's order, the bold kept.
  page.insert(page.rfind("</table>"), row("1", "1.jpg", "红色<b>连衣裙</b>", "99元") +
                                          row("&nbsp;", "2.jpg", "第一行<br />第二行", "&nbsp;") +
                                          row("3", "图 3.jpg", "A&amp;B&nbsp;\"&#x5586;", "10.5元") +
                                          row("4", "a&amp;b.jpg", "&nbsp;", "面议<br />(电话)"));
  EXPECT_EQ(driver::readBytes(pictures / L"报价单.html"), page);
}

// After a build the dialog opens beside the folder built, with its name given: OK alone builds it
// again, here with a picture added since.
TEST(EndToEnd, OKAloneBuildsTheFolderOfTheLastBuildAgain) {
  driver::PicturesAndProgram scene;
  auto& [shell, pictures, run] = scene;
  ASSERT_NO_FATAL_FAILURE(run.build(pictures.path()));
  driver::writeBytes(pictures / L"2.png", "picture");
  ASSERT_NO_FATAL_FAILURE(run.openFolderDialog());
  driver::pressButton(run.dialog(), IDOK);
  HWND box = run.messageBox();
  ASSERT_NE(box, nullptr) << "completion message";
  EXPECT_EQ(driver::messageText(box), completion);
  run.ok(box);
  EXPECT_TRUE(driver::waitFor([&] { return shell.opened().size() == 2; })) << "the shell opens the folder again";
  EXPECT_NE(run.close(), STILL_ACTIVE);
  EXPECT_EQ(shell.opened(), std::vector<std::wstring>(2, pictures.path()));
  EXPECT_EQ(driver::readBytes(pictures / L"报价单.html"), expectedPage({"1.png", "2.png"}));
}

TEST(EndToEnd, ACancelledDialogWritesNothing) {
  driver::PicturesAndProgram scene;
  auto& [shell, pictures, run] = scene;
  ASSERT_NO_FATAL_FAILURE(run.openFolderDialog());
  HWND dialog = run.dialog();
  run.cancel();
  EXPECT_TRUE(driver::waitFor([&] { return !IsWindow(dialog); }));
  run.settle();
  EXPECT_FALSE(run.showsMessageBox());
  EXPECT_NE(run.close(), STILL_ACTIVE);

  EXPECT_EQ(driver::entries(pictures.path()), std::vector<std::wstring>{L"1.png"});
  EXPECT_TRUE(shell.opened().empty());
}

}  // namespace

namespace {

// In a build that gives the links no web address (the download), each opens a page the program
// ships, which must exist where the browser is pointed at it: the tutorial, with its pictures,
// and the page about the program.
TEST(EndToEnd, TheLinksOpenPagesThatExist) {
  if (*PRICELIST_TUTORIAL_URL || *PRICELIST_SITE_URL) GTEST_SKIP() << "this build gives the links addresses";
  driver::ShellHook browser(L"htmlfile");  // before the program starts, which inherits where it logs
  ProgramRun run;
  ASSERT_NE(run.window(), nullptr);
  struct Case {
    int id;  // the link's child-window id (app/controls.h)
    const wchar_t* holds;
  };
  std::size_t clicks = 0;
  for (Case c : {Case{100, L"报价单图表制作器 使用教程"}, Case{110, L"新版本从哪里来"}, Case{111, L"新版本从哪里来"}}) {
    SCOPED_TRACE(c.id);
    HWND link = run.controlWithId(c.id);
    ASSERT_NE(link, nullptr);
    // Enter on the focused link, as a keyboard user opens it (a click from another process does
    // not reach SysLink under Wine).
    PostMessageW(link, WM_SETFOCUS, 0, 0);
    PostMessageW(link, WM_KEYDOWN, VK_RETURN, 0);
    ++clicks;
    ASSERT_TRUE(driver::waitFor([&] { return browser.opened().size() == clicks; }));
    std::wstring page = browser.opened().back();
    std::string bytes = driver::readBytes(page).value_or("");
    std::wstring text(MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), static_cast<int>(text.size()));
    EXPECT_NE(text.find(c.holds), std::wstring::npos) << "what the browser was handed holds the page";
    if (c.id == 100) {
      std::wstring folder = page.substr(0, page.find_last_of(L'\\') + 1);
      // Every picture the tutorial shows is beside it.
      std::size_t pictures = 0;
      for (std::size_t at = text.find(L"<img src=\""); at != std::wstring::npos; at = text.find(L"<img src=\"", at + 1)) {
        std::size_t from = at + 10;
        std::wstring picture = text.substr(from, text.find(L'"', from) - from);
        EXPECT_TRUE(driver::exists(folder + picture)) << "a picture of the tutorial beside it";
        ++pictures;
      }
      EXPECT_GE(pictures, 7u);
    }
  }
  EXPECT_FALSE(run.showsMessageBox());
}

}  // namespace
