// The real program's window as a user meets it, driven from outside: the keyboard (Esc in a box,
// where the focus is after each box and dialog), the width field's checks, the folder dialog
// opening where the user typed, and each button of the manual steps on the maximised window.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/controls.h"
#include "tests/win/program_run.h"

namespace {

using driver::ProgramRun;
using driver::TempFolder;

std::wstring fromGbk(const std::string& bytes) {
  int n = MultiByteToWideChar(936, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(936, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), n);
  return wide;
}

// Everything the window shows of the work sheet: the texts of the fields and captions and the row
// counts of the tables, by the controls' names.
using State = std::map<std::string, std::wstring>;

State stateOf(ProgramRun& run) {
  State state;
  for (const app::ControlRow& row : app::controlRows()) {
    HWND h = run.named(row.name);
    if (row.kind == app::Kind::listView)
      state[row.name] = std::to_wstring(ProgramRun::rowCount(h));
    else if (row.kind == app::Kind::edit || std::holds_alternative<pricelist::Caption>(row.shows))
      state[row.name] = driver::textOf(h);
  }
  return state;
}

void expectNoBoxOrDialog(ProgramRun& run) {
  run.settle();
  EXPECT_FALSE(run.showsMessageBox());
  EXPECT_FALSE(run.showsFolderDialog());
}

// Esc cancels an IME composition, and users press it in any box: it must neither close the window
// nor take what was typed. Closing by the system menu still works.
TEST(Keyboard, EscInABoxKeepsTheWindowAndItsText) {
  const char* boxes[] = {"编辑框1", "编辑框3", "编辑框4", "编辑框5", "编辑框6", "编辑框7", "编辑框8", "编辑框2",
                         "编辑框_目录名称", "编辑框10", "编辑框9", "编辑框_目录名称1"};
  ProgramRun run;
  run.activate();
  run.maximise();
  for (const char* name : boxes) {
    SCOPED_TRACE(name);
    HWND box = run.named(name);
    run.clickInto(box);
    EXPECT_TRUE(driver::waitFor([&] { return run.focused() == box; }, driver::loadedMachineMs, L"the focus in the box clicked"));
    bool multiLine = GetWindowLongW(box, GWL_STYLE) & ES_MULTILINE;
    const std::wstring typed = multiLine ? L"第一行\r\n第二行" : L"一行";
    run.paste(box, typed);
    run.press(box, VK_ESCAPE);
    // Typed after Esc, and so handled after it: the window is still there, and so is the text.
    PostMessageW(box, WM_CHAR, L'x', 1);
    EXPECT_TRUE(driver::waitFor([&] { return driver::textOf(box) == typed + L"x"; }, driver::loadedMachineMs,
                                L"the text pasted and the x typed after Esc"))
        << driver::textOf(box).size();
    ASSERT_TRUE(IsWindow(run.window()));
    EXPECT_TRUE(IsWindowVisible(run.window()));
    EXPECT_FALSE(run.showsMessageBox());
    EXPECT_EQ(run.focused(), box);
  }
  PostMessageW(run.window(), WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_TRUE(driver::waitFor([&] { return !IsWindow(run.window()); }));
}

// At start-up the folder field has the focus; after each box or dialog the control that had it
// gets it back, and after a wrong width the width field has it.
TEST(Keyboard, AControlHasTheFocusAtStartUpAndAfterEveryBox) {
  driver::Exclusive clipboard(L"clipboard");
  driver::ShellHook shell;
  TempFolder pictures(L"商品图片");
  driver::writeBytes(pictures / L"1.png", "picture");
  struct Case {
    const char* what;
    std::function<void(ProgramRun&)> steps;
    const char* focused;
  };
  auto answerBox = [](ProgramRun& run) {
    HWND box = run.messageBox();
    ASSERT_NE(box, nullptr);
    run.ok(box);
  };
  // A click on a button of the maximised window, and its box answered.
  auto boxOf = [&](const char* button) {
    return [=](ProgramRun& run) {
      run.maximise();
      run.click(run.named(button));
      answerBox(run);
    };
  };
  const Case cases[] = {
      {"start-up", [](ProgramRun&) {}, "编辑框_目录名称"},
      {"the clear-all box", boxOf("按钮5"), "按钮5"},
      {"the copy box", boxOf("按钮1"), "按钮1"},
      {"the folder dialog cancelled",
       [](ProgramRun& run) {
         ASSERT_NO_FATAL_FAILURE(run.openFolderDialog());
         HWND dialog = run.dialog();
         run.cancel();
         EXPECT_TRUE(driver::waitFor([&] { return !IsWindow(dialog); }));
         run.settle();
       },
       "按钮10"},
      {"the folder dialog and the completion box", [&](ProgramRun& run) { run.build(pictures.path()); }, "按钮10"},
      {"the box about a wrong width",
       [&](ProgramRun& run) {
         SendMessageW(run.named("编辑框10"), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"<b>"));
         run.click(run.named("按钮10"));
         answerBox(run);
       },
       "编辑框10"},
      {"a box after typing in a box in view",
       [&](ProgramRun& run) {
         run.maximise();
         run.clickInto(run.named("编辑框3"));
         run.paste(run.named("编辑框3"), L"<p>代码</p>");
         run.click(run.named("按钮1"));
         answerBox(run);
       },
       "按钮1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramRun run;
    run.activate();
    ASSERT_NO_FATAL_FAILURE(c.steps(run));
    run.activate();  // as in the width field's test
    EXPECT_TRUE(driver::waitFor([&] { return run.focused() == run.named(c.focused); }, driver::loadedMachineMs,
                                L"the focus given back"))
        << "focus on id " << GetDlgCtrlID(run.focused());
  }
}

// The width goes into every row byte for byte as typed, and the field stays as the user left it;
// what would end its quoted attribute, or a width too long to be one, is said, with the focus in
// the width field, before any dialog, and nothing is written.
TEST(WidthField, IsBuiltAsTypedUnlessItWouldEndItsAttributeOrIsTooLong) {
  driver::ShellHook shell;
  struct Case {
    const wchar_t* typed;
    const char* built;  // the width in the page (GBK); nullptr: refused
  };
  const Case cases[] = {
      {L"", ""},
      {L"50%", "50%"},
      {L"100px", "100px"},
      {L" 120 ", " 120 "},
      {L"150", "150"},
      {L"\"", nullptr},
      {L"100\" onerror=\"alert(1)", nullptr},
      {L"<b>", nullptr},
      {L"10\r\n0", nullptr},
      // Longer than any width: refused before a line of thousands of characters in every row
      // keeps the window busy for minutes.
      {L"123456789012345678901234567890123", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    TempFolder pictures(L"商品图片");
    driver::writeBytes(pictures / L"1.png", "picture");
    const std::size_t openedBefore = shell.opened().size();
    ProgramRun run;
    run.activate();
    HWND width = run.named("编辑框10");
    SendMessageW(width, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(c.typed));
    if (c.built) {
      ASSERT_NO_FATAL_FAILURE(run.build(pictures.path()));
      EXPECT_EQ(driver::readBytes(pictures / L"报价单.html"), driver::expectedPage({"1.png"}, c.built));
      EXPECT_EQ(driver::textOf(width), fromGbk(c.built));
      // The folder opens a moment later; not in the next case's count.
      EXPECT_TRUE(driver::waitFor([&] { return shell.opened().size() > openedBefore; }));
      continue;
    }
    run.click(run.named("按钮10"));
    HWND box = run.messageBox();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(run.showsFolderDialog());
    std::wstring said = ProgramRun::textOf(box);
    EXPECT_EQ(said.rfind(L"“图片宽度”", 0), 0u) << said.size();
    EXPECT_EQ(driver::visibleButtons(box), std::set<int>{IDOK});
    run.ok(box);
    expectNoBoxOrDialog(run);
    // Given back when the window is active again. Wine, with another program in front, does
    // not always activate the owner of a box that goes: the test brings it to the front itself.
    run.activate();
    EXPECT_TRUE(driver::waitFor([&] { return run.focused() == width; }, driver::loadedMachineMs, L"the focus in the width field"))
        << "focus on id " << GetDlgCtrlID(run.focused());
    EXPECT_EQ(driver::textOf(width), c.typed);
    EXPECT_EQ(driver::textOf(run.named("编辑框_目录名称")), L"");
    EXPECT_EQ(driver::entries(pictures.path()), std::vector<std::wstring>{L"1.png"});
    EXPECT_EQ(shell.opened().size(), openedBefore);
  }
}

// The dialog opens beside the folder the user typed, its list showing the folder among its
// parent's sub-folders, with its name given: OK alone builds it.
TEST(FolderDialog, OpensBesideTheFolderTypedIntoTheField) {
  driver::ShellHook shell;
  TempFolder typed(L"输入的文件夹");
  const std::wstring typedName = typed.path().substr(typed.path().rfind(L'\\') + 1);
  driver::writeBytes(typed / L"1.png", "picture");
  ProgramRun run;
  SendMessageW(run.named("编辑框_目录名称"), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(typed.path().c_str()));
  ASSERT_NO_FATAL_FAILURE(run.openFolderDialog());
  HWND list = nullptr;
  auto listsTyped = [&] {
    for (std::size_t i = 0; i < ProgramRun::rowCount(list); ++i)
      if (driver::listItemText(list, static_cast<int>(i)) == typedName) return true;
    return false;
  };
  EXPECT_TRUE(driver::waitFor([&] {
    list = driver::descendant(run.dialog(), [](HWND w) { return driver::classOf(w) == WC_LISTVIEWW; });
    return list && listsTyped();
  }));
  driver::pressButton(run.dialog(), IDOK);
  HWND done = run.messageBox();
  ASSERT_NE(done, nullptr);
  EXPECT_EQ(ProgramRun::textOf(done), driver::completion);
  run.ok(done);
  EXPECT_EQ(driver::readBytes(typed / L"报价单.html"), driver::expectedPage({"1.png"}));
}

// At 10,000 pictures the maximised window is still putting the page into its boxes for a while
// after the completion message. A box that is still filling takes what the user types: the
// character goes into the whole page at once, and the whole page plus the character is what the
// program holds (the copy button puts it on the clipboard).
TEST(FillingBox, TypingGoesIntoTheWholePageAtOnce) {
  std::optional<std::wstring> folder = driver::hostFolder(L"ten-thousand-pictures");
  if (!folder) GTEST_SKIP() << "no folder of 10,000 pictures was made for this run";
  const std::wstring pageFile = *folder + L"\\报价单.html";
  DeleteFileW(pageFile.c_str());  // an earlier run's
  driver::Exclusive clipboard(L"clipboard");
  driver::ShellHook shell;
  std::vector<std::string> names;
  for (int i = 1; i <= 10000; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "%06d.jpg", i);
    names.push_back(name);
  }
  const std::wstring page = fromGbk(driver::expectedPage(names));

  ProgramRun run;
  run.maximise();
  run.activate();
  run.drop({*folder});
  HWND done = run.messageBox();
  ASSERT_NE(done, nullptr) << "completion message";
  run.ok(done);
  HWND code = run.named("编辑框3");
  DWORD_PTR shown = 0;
  SendMessageTimeoutW(code, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, 20000, &shown);
  ULONGLONG start = GetTickCount64();
  // Sent, not posted: each has been handled when its call returns (a posted one may still wait
  // behind the next message the test sends).
  DWORD_PTR answer = 0;
  SendMessageTimeoutW(code, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3), SMTO_NORMAL, 60000, &answer);
  SendMessageTimeoutW(code, WM_LBUTTONUP, 0, MAKELPARAM(3, 3), SMTO_NORMAL, 60000, &answer);  // the caret before the first character
  SendMessageTimeoutW(code, WM_CHAR, L'x', 1, SMTO_NORMAL, 60000, &answer);
  ULONGLONG ms = GetTickCount64() - start;  // a figure to look at, not to test
  ::testing::Test::RecordProperty("clickAndCharacterMs", std::to_string(ms));
  std::printf("the box held %zu of %zu characters; the click and the character took %llu ms\n",
              static_cast<std::size_t>(shown), page.size(), ms);
  EXPECT_LT(shown, page.size()) << "the box had filled before the test could type: nothing shown";
  EXPECT_FALSE(GetWindowLongW(code, GWL_STYLE) & ES_READONLY);
  EXPECT_TRUE(driver::textOf(code) == L"x" + page) << "the box: the whole page and the character";

  ASSERT_NO_FATAL_FAILURE(run.clickForMessage(L"↑复制", L"复制成功！直接黏贴到网店即可！"));
  driver::Process reader(driver::tool(L"read_clipboard"), {}, true);
  std::string bytes = reader.readAll();
  EXPECT_EQ(reader.wait(), 0u);
  std::wstring copied(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
  EXPECT_TRUE(copied == L"x" + page) << "what the program holds: " << copied.size() << " characters";
  EXPECT_NE(run.close(), STILL_ACTIVE);
  DeleteFileW(pageFile.c_str());
}

// The four fields of one line (the folder, the width, the width attribute and the prefix) scroll
// along as the user types; the rest wrap, and the code text and the placeholder list have a
// vertical scroll bar. On the window the user sees them in.
TEST(ManualSteps, FourFieldsAreOneLineTheRestWrapAndTwoScroll) {
  struct Kind {
    const char* field;
    bool multiLine, verticalScrollBar;
  };
  const Kind kinds[] = {
      {"编辑框_目录名称", false, false}, {"编辑框10", false, false}, {"编辑框9", false, false},
      {"编辑框_目录名称1", false, false}, {"编辑框7", true, false},   {"编辑框8", true, false},
      {"编辑框6", true, false},           {"编辑框5", true, false},    {"编辑框2", true, false},
      {"编辑框4", true, false},           {"编辑框3", true, true},     {"编辑框1", true, true},
  };
  ProgramRun run;
  run.maximise();
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.field);
    LONG style = GetWindowLongW(run.named(k.field), GWL_STYLE);
    EXPECT_EQ((style & ES_MULTILINE) != 0, k.multiLine);
    EXPECT_EQ((style & WS_VSCROLL) != 0, k.verticalScrollBar);
    EXPECT_FALSE(style & WS_HSCROLL);
    // A multi-line box wraps its long lines; a single-line one scrolls along as the user types.
    EXPECT_EQ((style & ES_AUTOHSCROLL) != 0, !k.multiLine);
    EXPECT_FALSE(style & ES_READONLY);
  }
  // A row of a page far wider than the box reads in it, over several lines.
  HWND code = run.named("编辑框3");
  std::wstring row = L"  <tr><td><img src=\"";
  for (int i = 0; i < 40; ++i) row += L"夏季新款连衣裙-" + std::to_wstring(i) + L".jpg ";
  row += L"\" /></td></tr>";
  run.paste(code, row);
  EXPECT_GT(SendMessageW(code, EM_GETLINECOUNT, 0, 0), 3);
  EXPECT_EQ(driver::textOf(code), row);
}

// Each button of the window, clicked on the maximised window after the sheet is prepared for it:
// what it changes of what the window shows, the message it shows, the folders it hands to the
// shell, and what else it does beyond the window. A button clicked twice does the same the second
// time.
TEST(ManualSteps, EachButtonDoesItsStepAndNoOther) {
  driver::Exclusive clipboard(L"clipboard");
  driver::ShellHook shell;
  TempFolder pictures(L"商品图片");
  for (const wchar_t* name : {L"1.png", L"2.png"}) driver::writeBytes(pictures / name, "picture");
  const std::wstring placeholders = L"甲\r\n乙\r\n丙";
  const std::wstring code = L"<img src=\"方形图片标注2_\"><img src=\"方形图片标注1_\">";

  struct Case {
    const char* button;
    std::function<void(ProgramRun&)> prepare;
    State changes;                                // of stateOf, after the click; "*": any
    const wchar_t* box;                           // the message it shows; nullptr: none
    std::function<void(ProgramRun&)> elsewhere;   // what else it does beyond the window
    std::size_t opens = 0;                        // how often it hands the pictures' folder to the shell
    int clicks = 1;
  };
  auto pasteInto = [](const char* field, std::wstring text) {
    return [=](ProgramRun& run) { run.paste(run.named(field), text); };
  };
  auto build = [&](ProgramRun& run) {
    std::size_t before = shell.opened().size();
    run.build(pictures.path());
    EXPECT_TRUE(driver::waitFor([&] { return shell.opened().size() > before; }));
  };
  auto folderTyped = [&](ProgramRun& run) {
    SendMessageW(run.named("编辑框_目录名称"), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(pictures.path().c_str()));
  };
  const Case cases[] = {
      {"按钮2", pasteInto("编辑框1", placeholders), {{"超级列表框1", L"3"}}, nullptr, nullptr},
      {"按钮4", pasteInto("编辑框1", placeholders), {}, nullptr, nullptr},
      {"按钮3",
       [&](ProgramRun& run) {
         build(run);  // fills the pairing table
         run.paste(run.named("编辑框3"), code);
       },
       {{"编辑框3", L"<img src=\"2.png\"><img src=\"1.png\">"}},
       nullptr,
       nullptr},
      {"按钮5",
       [&](ProgramRun& run) {
         folderTyped(run);
         run.paste(run.named("编辑框1"), placeholders);
         run.paste(run.named("编辑框3"), code);
         run.paste(run.named("编辑框_目录名称1"), L"http://x/");
       },
       {{"编辑框1", L""},
        {"编辑框_目录名称", L""},
        {"编辑框3", L""},
        {"编辑框_目录名称1", L""},
        {"标签1", L""},
        {"标签2", L""},
        {"标签3", L""},
        {"超级列表框2", L"*"}},  // what the listing of the emptied field finds
       L"欢迎使用！请按提示操作，开始 第一步！",
       nullptr,
       0,
       2},
      // After a build the code text is the page, and another program reads it from the clipboard
      // as the page's file holds it (CR LF stays CR LF).
      {"按钮1", build, {}, L"复制成功！直接黏贴到网店即可！",
       [&](ProgramRun&) {
         driver::Process reader(driver::tool(L"read_clipboard"), {}, true);
         std::string bytes = reader.readAll();
         EXPECT_EQ(reader.wait(), 0u);
         std::optional<std::string> page = driver::readBytes(pictures / L"报价单.html");
         ASSERT_TRUE(page);
         EXPECT_NE(page->find("\r\n"), std::string::npos);
         EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t)),
                   fromGbk(*page));
       }},
      {"按钮7", folderTyped, {}, nullptr, nullptr, 1},
      {"按钮7", pasteInto("编辑框1", placeholders), {}, L"还没有选择文件夹。请先点“选择图片文件夹”。", nullptr},
      {"按钮10", pasteInto("编辑框1", placeholders), {}, nullptr,
       [](ProgramRun& run) {
         HWND dialog = driver::waitForTopWindow(run.id(), driver::dialogClass, driver::folderDialogTitle);
         ASSERT_NE(dialog, nullptr);
         driver::pressButton(dialog, IDCANCEL);
         EXPECT_TRUE(driver::waitFor([&] { return !IsWindow(dialog); }));
         run.settle();
       }},
      {"按钮6", pasteInto("编辑框1", placeholders), {}, nullptr, nullptr},
      {"按钮11", pasteInto("编辑框1", placeholders), {}, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    ProgramRun run;
    run.maximise();
    ASSERT_NO_FATAL_FAILURE(c.prepare(run));
    std::size_t opened = shell.opened().size();
    State expected = stateOf(run);
    for (const auto& [name, value] : c.changes) expected[name] = value;

    for (int click = 1; click <= c.clicks; ++click) {
      SCOPED_TRACE(click);
      run.click(run.named(c.button));
      run.settle();
      if (c.elsewhere) {
        ASSERT_NO_FATAL_FAILURE(c.elsewhere(run));
      }
      if (c.box) {
        HWND box = run.messageBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(ProgramRun::textOf(box), c.box);
        run.ok(box);
      }
      expectNoBoxOrDialog(run);
      State after = stateOf(run);
      for (const auto& [name, value] : c.changes)
        if (value == L"*") expected[name] = after[name];
      EXPECT_EQ(after, expected);
      const std::size_t opens = opened + c.opens * static_cast<std::size_t>(click);
      EXPECT_TRUE(driver::waitFor([&] { return shell.opened().size() >= opens; }));
      EXPECT_EQ(shell.opened(), (std::vector<std::wstring>(opens, pictures.path())));
    }
  }
}

// Drops on the real window: a folder is built as it is; the folder of a dropped picture only once
// the user agrees; of several items the first folder; while a box is open, nothing, and the
// window takes no drop then, so that the drag's source sees it refused.
TEST(Drops, BuildTheDroppedFolderAndAskForAPicturesFolder) {
  driver::ShellHook shell;
  struct Case {
    const char* what;
    std::vector<std::wstring> dropped;  // names in the base folder
    std::optional<int> answer;          // to the question; none: no question is asked
    const wchar_t* built;               // the folder that gets the page; nullptr: none
  };
  const Case cases[] = {
      {"a folder", {L"子"}, std::nullopt, L"子"},
      {"a picture, and No", {L"a.png"}, IDNO, nullptr},
      {"a picture, and Yes", {L"a.png"}, IDYES, L""},
      {"several items: the first folder", {L"a.png", L"二", L"子"}, std::nullopt, L"二"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder base(L"拖放");
    for (const wchar_t* sub : {L"子", L"二"}) {
      CreateDirectoryW((base / sub).c_str(), nullptr);
      driver::writeBytes(base / sub + L"\\1.png", "picture");
    }
    driver::writeBytes(base / L"a.png", "picture");
    ProgramRun run;
    std::vector<std::wstring> paths;
    for (const std::wstring& name : c.dropped) paths.push_back(base / name);
    run.drop(paths);
    HWND box = run.messageBox();
    ASSERT_NE(box, nullptr);
    if (c.answer) {
      std::wstring asked = ProgramRun::textOf(box);
      EXPECT_NE(asked.find(base.path()), std::wstring::npos);
      EXPECT_EQ(driver::visibleButtons(box), (std::set<int>{IDYES, IDNO}));
      driver::pressButton(box, *c.answer);
      EXPECT_TRUE(driver::waitFor([&] { return !IsWindow(box); }));
      if (c.built) box = run.messageBox();
    }
    if (c.built) {
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(ProgramRun::textOf(box), driver::completion);
      run.ok(box);
    }
    expectNoBoxOrDialog(run);
    std::wstring folder = c.built && *c.built ? base / c.built : base.path();
    for (const std::wstring& where : {base.path(), base / L"子", base / L"二"})
      EXPECT_EQ(driver::exists(where + L"\\报价单.html"), c.built && where == folder) << where.size();
  }

  // While the clear-all box is open.
  TempFolder base(L"拖放");
  driver::writeBytes(base / L"1.png", "picture");
  ProgramRun run;
  run.maximise();
  EXPECT_TRUE(GetWindowLongW(run.window(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
  run.click(run.named("按钮5"));
  HWND box = run.messageBox();
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(GetWindowLongW(run.window(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
  run.drop({base.path()});
  // The drop has been handled once the program has handled what was posted after it: a build it
  // started would have written the page or shown its box by then.
  run.settle();
  EXPECT_FALSE(driver::exists(base / L"报价单.html"));
  EXPECT_TRUE(IsWindow(box));
  run.ok(box);
  expectNoBoxOrDialog(run);
  EXPECT_FALSE(driver::exists(base / L"报价单.html"));
  EXPECT_TRUE(GetWindowLongW(run.window(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
}

}  // namespace
