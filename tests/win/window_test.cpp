// The real main window, created in this process on the real display: its 46 controls, where
// they stand, what they show, and how events reach the work sheet and the commands.
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>  // DROPFILES

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/controls.h"
#include "app/gbk.h"
#include "app/told.h"
#include "app/window.h"
#include "pricelist/program.h"
#include "tests/quiet_platform.h"
#include "tests/win/control_names.h"
#include "tests/win/driver.h"

namespace {

using app::Control;
using pricelist::Caption;
using pricelist::Field;
using pricelist::Table;
using pricelist::Text;

// The program's manifest brings Common Controls 6 (SysLink exists only there). Tests run in this
// process, so they borrow it from pricelist.exe, which the build puts beside this executable.
class CommonControls6 : public testing::Environment {
 public:
  void SetUp() override {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring exe = path;
    exe = exe.substr(0, exe.find_last_of(L"\\/") + 1) + L"pricelist.exe";
    ACTCTXW context{};
    context.cbSize = sizeof context;
    context.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    context.lpSource = exe.c_str();
    context.lpResourceName = CREATEPROCESS_MANIFEST_RESOURCE_ID;
    HANDLE handle = CreateActCtxW(&context);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE) << "no manifest in pricelist.exe";
    ULONG_PTR cookie = 0;
    ASSERT_TRUE(ActivateActCtx(handle, &cookie));
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES | ICC_LINK_CLASS};
    ASSERT_TRUE(InitCommonControlsEx(&controls));
  }
};
const auto* const commonControls6 = testing::AddGlobalTestEnvironment(new CommonControls6);

// Answers every question of the program without a dialog and notes what was asked.
struct FakePlatform : testing_support::QuietPlatform {
  std::vector<Text> searches;
  std::vector<std::u16string> names;  // what every search finds
  std::function<void()> listingFails;  // throws, when set
  int pickerCalls = 0;
  std::vector<Text> messages, opened, clipboard, checkedFolders;

  std::vector<std::u16string> listFiles(const Text& pattern, unsigned) override {
    searches.push_back(pattern);
    if (listingFails) listingFails();
    return names;
  }
  Text toGbk(std::u16string_view name, bool& lossless) override {
    return app::toGbk(std::wstring_view(reinterpret_cast<const wchar_t*>(name.data()), name.size()), &lossless);
  }
  std::u16string fromGbk(std::string_view bytes) override {
    std::wstring wide = app::toWide(bytes);
    return std::u16string(reinterpret_cast<const char16_t*>(wide.data()), wide.size());
  }
  std::u16string fromGb18030(std::string_view bytes) override {
    std::wstring wide = app::fromGb18030(bytes);
    return std::u16string(reinterpret_cast<const char16_t*>(wide.data()), wide.size());
  }
  std::optional<Text> pickFolder(const Text&, const Text&) override {
    ++pickerCalls;
    return std::nullopt;
  }
  bool folderExists(const Text& path) override {
    checkedFolders.push_back(path);
    return false;
  }
  pricelist::Written writeFile(const Text&, const Text&, const pricelist::FileContent&) override {
    return {pricelist::WriteFailure::other, {}};
  }
  void message(const Text& text) override { messages.push_back(text); }
  bool answer = false;  // to every question
  std::vector<Text> questions;
  bool ask(const Text& text) override {
    questions.push_back(text);
    return answer;
  }
  bool openFolder(const Text& path) override {
    opened.push_back(path);
    return true;
  }
  bool setClipboard(const Text& text) override {
    clipboard.push_back(text);
    return true;
  }

  std::size_t calls() const {
    return searches.size() + static_cast<std::size_t>(pickerCalls) + messages.size() + opened.size() +
           clipboard.size() + checkedFolders.size();
  }
};

Text gbkText(HWND h) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(h)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(h, text.data(), static_cast<int>(text.size()))));
  return app::toGbk(text);
}

std::wstring className(HWND h) {
  wchar_t name[64] = {};
  GetClassNameW(h, name, 64);
  return name;
}

RECT rectInClient(HWND parent, HWND child) {
  RECT r;
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

Text cellText(HWND list, int row, int column) {
  wchar_t buffer[512] = {};
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = buffer;
  item.cchTextMax = 512;
  SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
  return app::toGbk(buffer);
}

class MainWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    window = app::createMainWindow({.program = &program,
                                    .quitOnClose = false,
                                    .say = [this](const std::string& text) { said.push_back(text); }});
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
  }
  void TearDown() override { DestroyWindow(window); }

  HWND control(const char* name) {
    HWND found = driver::namedControl(window, name);
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  void click(const char* name) { SendMessageW(control(name), BM_CLICK, 0, 0); }
  // Writes into the sheet from outside the window's own steps show when a dialog is about to open,
  // as a step's writes show before its message.
  void refresh() { app::dialogOwner(window)->beforeModal(); }
  int scaled(int pixelsAt96) { return MulDiv(pixelsAt96, static_cast<int>(app::win::Dpi().ofWindow(window)), 96); }

  FakePlatform platform;
  pricelist::Program program{platform};
  pricelist::WorkSheet& sheet = program.sheet();
  HWND window = nullptr;
  std::vector<Text> said;  // what the window itself told the user
};

TEST_F(MainWindowTest, HasItsTitleAndOuterSize) {
  EXPECT_EQ(gbkText(window), "Drovik报价单图表制作器-Drovik工作室 Tolvern部 友情制作");
  RECT r;
  GetWindowRect(window, &r);
  EXPECT_EQ(r.right - r.left, scaled(715));
  EXPECT_EQ(r.bottom - r.top, scaled(173));
  LONG style = GetWindowLongW(window, GWL_STYLE);
  EXPECT_FALSE(style & WS_THICKFRAME);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
}

// Each control as the user finds it: place in the window and size at 96 DPI, and its text. nullptr
// stands for the initial text of the field the control shows.
struct Expected {
  const char* name;
  const wchar_t* windowClass;
  int x, y, cx, cy;
  const char* text;
};

const Expected expectedControls[] = {
    {"超级链接框1", WC_LINK, 8, 8, 160, 24, "点击进入查看使用教程"},
    {"分组框2", L"Button", 8, 46, 568, 98, "请点击选择文件夹，找到要做报价单的文件夹后，点确定，稍微等待一会，直到提示完成！"},
    {"编辑框_目录名称", L"Edit", 16, 64, 424, 30, ""},
    {"按钮10", L"Button", 448, 64, 120, 29, "选择图片文件夹"},
    {"标签7", L"Static", 16, 102, 416, 32, "注意：文件夹中必须都是图片，无其他文件！"},
    {"标签2", L"Static", 240, 104, 200, 24, ""},
    {"按钮7", L"Button", 448, 104, 120, 29, "打开文件夹"},
    {"分组框7", L"Button", 584, 8, 120, 64, "参数设置"},
    {"标签8", L"Static", 592, 32, 48, 32, "图片宽度"},
    {"编辑框10", L"Edit", 648, 32, 48, 32, "100"},
    {"超级链接框2", WC_LINK, 584, 73, 120, 32, "Tolvern团购网"},
    {"超级链接框3", WC_LINK, 584, 104, 120, 32, "Tolvern人自己的网站"},

    {"编辑框7", L"Edit", 864, 16, 144, 64, nullptr},
    {"编辑框9", L"Edit", 864, 88, 144, 40, "\" width=\""},
    {"编辑框8", L"Edit", 864, 160, 144, 64, nullptr},
    {"编辑框6", L"Edit", 1183, 24, 152, 56, nullptr},
    {"编辑框5", L"Edit", 1184, 85, 152, 64, nullptr},
    {"编辑框2", L"Edit", 1184, 157, 152, 72, "</table>\r\n</body>\r\n</html>"},
    {"编辑框4", L"Edit", 984, 227, 184, 202, ""},
    {"按钮5", L"Button", 592, 263, 152, 25, "清空所有，重新开始"},
    {"标签5", L"Static", 884, 320, 80, 32, "2014年版"},
    {"按钮1", L"Button", 880, 361, 88, 41, "↑复制"},
    {"按钮4", L"Button", 501, 387, 72, 24, "←确定3/4"},
    {"标签6", L"Static", 1056, 552, 88, 24, ""},
    {"超级列表框1", WC_LISTVIEWW, 632, 648, 208, 232, ""},

    {"分组框3", L"Button", 8, 150, 568, 264, "第三步：输入需要替换的代码"},
    {"编辑框3", L"Edit", 16, 174, 552, 192, ""},
    {"标签4", L"Static", 16, 369, 552, 37,
     "注意：PS切片保存时要用数字，例如“1.html”。如果是从DW中复制的代码，其中存在文字，请一定先复制到 txt 文本中，"
     "再复制到左侧框子里，否则会出现乱码，如果其中不存在文字，则不需要.“分隔符”图片无法替换，需要自行替换，特提示！"},
    {"分组框6", L"Button", 8, 421, 472, 97, "第四步：输入文件夹中图片前的统一内容"},
    {"编辑框_目录名称1", L"Edit", 16, 439, 368, 30, ""},
    {"按钮3", L"Button", 390, 440, 72, 24, "←确定4/4"},
    {"标签3", L"Static", 22, 471, 362, 24, ""},
    {"按钮6", L"Button", 494, 488, 72, 24, "←确定4/4"},
    {"分组框1", L"Button", 888, 430, 384, 264, "第一步：黏贴需要替换的图片空间网址"},
    {"编辑框1", L"Edit", 896, 454, 368, 192, ""},
    {"标签1", L"Static", 984, 654, 200, 24, ""},
    {"按钮2", L"Button", 1192, 654, 72, 24, "←确定1/4"},
    {"分组框4", L"Button", -8, 640, 232, 327, ""},
    {"标签12", L"Static", 0, 664, 32, 32, "目录："},
    {"标签13", L"Static", 0, 743, 216, 32, "注意文件夹中图片必须与空间图片名相同"},
    {"超级列表框2", WC_LISTVIEWW, 0, 798, 216, 161, ""},
    {"分组框5", L"Button", 256, 640, 364, 327, ""},
    {"按钮11", L"Button", 272, 664, 340, 32, "4.查看在本地文件夹的图片，在淘宝相册中对应的网址"},
    {"标签15", L"Static", 276, 703, 336, 48, "提示：如果图片对应的地址不同，请查看在相册中是否有重复的\r\n\r\n名称，请点击“查看图片”检查。"},
    {"标签19", L"Static", 548, 751, 56, 24, "查看图片"},
    {"超级列表框3", WC_LISTVIEWW, 256, 800, 356, 159, ""},
    // The one control the design does not have, in the top band.
    {"按钮_生成报价单图片", L"Button", 448, 12, 120, 29, "生成报价单图片"},
};
constexpr int topBand = 12;  // the first rows above, and the last
bool inTopBand(std::size_t row) { return row < topBand || row + 1 == std::size(expectedControls); }

TEST_F(MainWindowTest, HasItsFortySixControlsAndThePicturesButtonEachOfItsClassPlaceSizeAndText) {
  int children = 0;
  for (HWND h = GetWindow(window, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) ++children;
  EXPECT_EQ(children, 47);
  ASSERT_EQ(std::size(expectedControls), 47u);

  for (const Expected& e : expectedControls) {
    SCOPED_TRACE(e.name);
    HWND h = control(e.name);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetParent(h), window);
    EXPECT_EQ(className(h), e.windowClass);
    Text name = e.name;
    LONG buttonType = GetWindowLongW(h, GWL_STYLE) & BS_TYPEMASK;
    if (className(h) == L"Button") {
      EXPECT_EQ(buttonType == BS_GROUPBOX, name.starts_with("分组框"));
    }

    Text text = gbkText(h);
    if (className(h) == WC_LINK) {  // the caption inside the link's markup
      ASSERT_TRUE(text.starts_with("<a") && text.ends_with("</a>")) << text;
      text = text.substr(text.find('>') + 1, text.size() - text.find('>') - 1 - 4);
    }
    if (e.text)
      EXPECT_EQ(text, e.text);
    else
      EXPECT_EQ(text, pricelist::fieldDefinition(std::get<Field>(app::controlRow(*driver::controlNamed(e.name)).shows)).initialText.bytes());

    RECT r = rectInClient(window, h);
    EXPECT_EQ(r.left, scaled(e.x));
    EXPECT_EQ(r.top, scaled(e.y));
    EXPECT_EQ(r.right - r.left, scaled(e.cx));
    EXPECT_EQ(r.bottom - r.top, scaled(e.cy));
  }
}

TEST_F(MainWindowTest, ShowsTheTopBandAndNothingElse) {
  RECT client;
  GetClientRect(window, &client);
  for (int i = 0; i < static_cast<int>(std::size(expectedControls)); ++i) {
    SCOPED_TRACE(expectedControls[i].name);
    RECT r = rectInClient(window, control(expectedControls[i].name)), common;
    bool seen = IntersectRect(&common, &client, &r);
    if (inTopBand(static_cast<std::size_t>(i)))
      EXPECT_TRUE(seen && EqualRect(&common, &r));  // wholly inside
    else
      EXPECT_FALSE(seen);
  }
}

// Moved to a monitor of another DPI, the window takes the size it is offered and scales its
// controls, columns and fonts to that DPI; the pictures' button where the 96-DPI one is, scaled,
// at 144 and at 192 DPI.
TEST_F(MainWindowTest, FollowsTheMonitorsDpi) {
  RECT offered{40, 30, 40 + 1073, 30 + 260};
  SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&offered));
  RECT r;
  GetWindowRect(window, &r);
  EXPECT_TRUE(EqualRect(&r, &offered));
  RECT folder = rectInClient(window, control("编辑框_目录名称"));
  EXPECT_EQ(folder.left, 24);
  EXPECT_EQ(folder.top, 96);
  EXPECT_EQ(folder.right - folder.left, 636);
  EXPECT_EQ(folder.bottom - folder.top, 45);
  auto expectPicturesButtonAt = [&](int dpi) {
    SCOPED_TRACE(dpi);
    RECT button = rectInClient(window, control("按钮_生成报价单图片"));
    EXPECT_EQ(button.left, MulDiv(448, dpi, 96));
    EXPECT_EQ(button.top, MulDiv(12, dpi, 96));
    EXPECT_EQ(button.right - button.left, MulDiv(120, dpi, 96));
    EXPECT_NEAR(button.bottom - button.top, 29.0 * dpi / 96, 1);
    RECT client;
    GetClientRect(window, &client);
    EXPECT_LE(button.right, client.right) << "in the top band";
    EXPECT_LE(button.bottom, client.bottom) << "in the top band";
  };
  expectPicturesButtonAt(144);
  EXPECT_EQ(SendMessageW(control("超级列表框2"), LVM_GETCOLUMNWIDTH, 1, 0), 315);
  for (const char* name : {"标签7", "分组框2"}) {
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control(name), WM_GETFONT, 0, 0)), sizeof font, &font);
    EXPECT_EQ(font.lfHeight, -18) << name;
    EXPECT_EQ(font.lfCharSet, GB2312_CHARSET) << name;
  }
  RECT larger{40, 30, 40 + 1430, 30 + 346};
  SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(192, 192), reinterpret_cast<LPARAM>(&larger));
  expectPicturesButtonAt(192);
}

TEST_F(MainWindowTest, TablesHaveTheirColumns) {
  struct Column {
    const char* table;
    int index;
    const char* title;
    int width;
  };
  const Column columns[] = {
      {"超级列表框1", 0, "图片在淘宝相册中的地址", 200},
      {"超级列表框2", 0, "图片在本地的名称", 0},
      {"超级列表框2", 1, "带后缀名", 210},
      {"超级列表框3", 0, "图片在淘宝相册中的地址", 150},
      {"超级列表框3", 1, "图片在本地的名称", 200},
  };
  for (const Column& c : columns) {
    SCOPED_TRACE(std::string(c.table) + " " + std::to_string(c.index));
    HWND list = control(c.table);
    EXPECT_TRUE(GetWindowLongW(list, GWL_STYLE) & LVS_OWNERDATA);
    EXPECT_EQ((GetWindowLongW(list, GWL_STYLE) & LVS_TYPEMASK), LVS_REPORT);
    wchar_t title[64] = {};
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = title;
    column.cchTextMax = 64;
    ASSERT_TRUE(SendMessageW(list, LVM_GETCOLUMNW, c.index, reinterpret_cast<LPARAM>(&column)));
    EXPECT_EQ(app::toGbk(title), c.title);
    EXPECT_EQ(column.cx, scaled(c.width));
  }
}

TEST_F(MainWindowTest, TextIsSongTiOfNinePointsBoldWhereMarkedAndNotesAreRed) {
  struct Look {
    const char* name;
    bool bold;
  };
  const Look looks[] = {{"超级链接框1", true}, {"分组框2", true}, {"按钮1", true}, {"按钮11", true},
                        {"分组框7", false},    {"标签7", false},   {"按钮10", false}, {"编辑框3", false}};
  for (const Look& look : looks) {
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control(look.name), WM_GETFONT, 0, 0)), sizeof font, &font);
    EXPECT_EQ(font.lfWeight >= FW_BOLD, look.bold) << look.name;
    EXPECT_EQ(font.lfHeight, -scaled(12)) << look.name;
    EXPECT_EQ(app::toGbk(font.lfFaceName), "宋体") << look.name;
  }
  // The colours the window gives the labels and links, and no background of their own.
  struct Colour {
    const char* name;
    COLORREF text;
  };
  const Colour colours[] = {{"标签7", RGB(255, 0, 0)}, {"标签13", RGB(255, 0, 0)}, {"标签2", GetSysColor(COLOR_WINDOWTEXT)},
                            {"超级链接框2", RGB(0, 0, 255)}};
  HDC dc = GetDC(window);
  for (const Colour& c : colours) {
    SetTextColor(dc, RGB(1, 2, 3));
    SetBkMode(dc, OPAQUE);
    LRESULT brush = SendMessageW(window, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                 reinterpret_cast<LPARAM>(control(c.name)));
    EXPECT_EQ(GetTextColor(dc), c.text) << c.name;
    EXPECT_EQ(GetBkMode(dc), TRANSPARENT) << c.name;
    EXPECT_EQ(reinterpret_cast<HGDIOBJ>(brush), GetStockObject(NULL_BRUSH)) << c.name;
  }
  ReleaseDC(window, dc);
}

TEST_F(MainWindowTest, StartsWithEmptyCaptionsAndTablesAndRunsNoReaction) {
  for (const char* caption : {"标签1", "标签2", "标签3"}) EXPECT_EQ(gbkText(control(caption)), "") << caption;
  EXPECT_EQ(gbkText(control("编辑框10")), "100");
  for (const char* table : {"超级列表框1", "超级列表框2", "超级列表框3"})
    EXPECT_EQ(SendMessageW(control(table), LVM_GETITEMCOUNT, 0, 0), 0) << table;
  EXPECT_TRUE(platform.searches.empty());
}

TEST_F(MainWindowTest, EveryEditBoxTakesTextsOfAnyLength) {
  for (const Expected& e : expectedControls) {
    if (className(control(e.name)) == L"Edit") {
      // The limit is a DWORD, whatever the width of the message's result.
      EXPECT_GE(static_cast<DWORD>(SendMessageW(control(e.name), EM_GETLIMITTEXT, 0, 0)), 0x7FFFFFFEu) << e.name;
    }
  }
}

// Each change the user makes runs the folder listing once, on the text the box then holds.
TEST_F(MainWindowTest, TypingInTheFolderFieldListsTheFolderOnEveryChange) {
  HWND folder = control("编辑框_目录名称");
  struct Edit {
    UINT message;
    WPARAM wp;
    const wchar_t* text;
    const char* after;
  };
  const Edit edits[] = {
      {WM_SETTEXT, 0, L"C:\\图片", "C:\\图片"},
      {EM_REPLACESEL, TRUE, L"\\新", "C:\\图片\\新"},
      {WM_CHAR, VK_BACK, nullptr, "C:\\图片\\"},
      {WM_CHAR, L'a', nullptr, "C:\\图片\\a"},
  };
  std::size_t listings = 0;
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.after);
    int end = GetWindowTextLengthW(folder);
    SendMessageW(folder, EM_SETSEL, end, end);  // the caret at the end
    SendMessageW(folder, e.message, e.wp, reinterpret_cast<LPARAM>(e.text));
    ASSERT_EQ(platform.searches.size(), ++listings);
    EXPECT_EQ(sheet.read(Field::folderField), e.after);
    EXPECT_EQ(gbkText(folder), e.after);
  }
  EXPECT_EQ(platform.searches.back(), "C:\\图片\\a\\*.*");
}

TEST_F(MainWindowTest, TheReactionsResultShowsAndTheCaretStays) {
  platform.names = {u"1.jpg", u"二.png"};
  HWND folder = control("编辑框_目录名称");
  SendMessageW(folder, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"C:\\pics\\"));
  SendMessageW(folder, EM_SETSEL, 3, 3);
  SendMessageW(folder, WM_CHAR, L'x', 0);

  EXPECT_EQ(gbkText(folder), "C:\\xpics\\");
  DWORD start = 0, end = 0;
  SendMessageW(folder, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 4u);
  EXPECT_EQ(end, 4u);
  EXPECT_EQ(gbkText(control("标签2")), "此文件夹中共有2张");
  HWND files = control("超级列表框2");
  EXPECT_EQ(SendMessageW(files, LVM_GETITEMCOUNT, 0, 0), 2);
  EXPECT_EQ(cellText(files, 1, 0), "二");
  EXPECT_EQ(cellText(files, 1, 1), "二.png");
}

TEST_F(MainWindowTest, ProgramWritesShowAfterTheRefresh) {
  // The list the focus is in keeps it while its rows change.
  HWND addresses = control("超级列表框1");
  SetFocus(addresses);
  sheet.write(Field::imageWidth, "250");
  sheet.write(Field::folderField, "D:\\图\\");
  sheet.writeCaption(Caption::echoCaption, "您输入的内容是x");
  sheet.insertRow(Table::addressTable, std::nullopt, "http://a/1.jpg");
  refresh();
  EXPECT_EQ(gbkText(control("编辑框10")), "250");
  EXPECT_EQ(gbkText(control("编辑框_目录名称")), "D:\\图\\");
  EXPECT_EQ(platform.searches.size(), 1u);  // the write's own listing, none for showing it
  EXPECT_EQ(gbkText(control("标签3")), "您输入的内容是x");
  EXPECT_EQ(SendMessageW(control("超级列表框1"), LVM_GETITEMCOUNT, 0, 0), 1);
  EXPECT_EQ(cellText(control("超级列表框1"), 0, 0), "http://a/1.jpg");
  // The program's own write into a box is no edit of the user's.
  EXPECT_EQ(sheet.read(Field::imageWidth), "250");
  EXPECT_EQ(GetFocus(), addresses);
  for (const char* list : {"超级列表框1", "超级列表框2", "超级列表框3"})
    EXPECT_NE(GetWindowLongW(control(list), GWL_STYLE) & WS_VISIBLE, 0) << list;
}

// A box out of view gets its text when it comes into view, or when the user moves into it.
TEST_F(MainWindowTest, ABoxOutOfViewIsFilledWhenItComesIntoView) {
  sheet.write(Field::codeText, "<table>\r\n</table>");
  sheet.write(Field::rowBuffer, "  <tr>");
  refresh();
  EXPECT_EQ(gbkText(control("编辑框3")), "");

  SetFocus(control("编辑框4"));
  EXPECT_EQ(gbkText(control("编辑框4")), "  <tr>");

  ShowWindow(window, SW_MAXIMIZE);
  EXPECT_EQ(gbkText(control("编辑框3")), "<table>\r\n</table>");
  EXPECT_EQ(sheet.read(Field::codeText), "<table>\r\n</table>");
}

// A page too big to lay out at once goes into a box in view in pieces, the window handling its
// messages between them, until the box holds the whole text, exactly, from the top. The box takes
// input all along: what the user types goes into the whole text, at once.
TEST_F(MainWindowTest, ABigTextInViewFillsInPiecesAndTakesInputAllAlong) {
  ShowWindow(window, SW_MAXIMIZE);
  Text page;
  for (int i = 0; i < 2000; ++i) page += "  <tr>\r\n    <td><img src=\"图片" + std::to_string(i) + ".jpg\" /></td>\r\n  </tr>";
  page += "\r\n末行\n\r";  // lone line breaks stay as they are
  HWND box = control("编辑框3");
  auto pump = [] {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  };
  auto startFilling = [&] {
    sheet.write(Field::codeText, {});
    refresh();
    sheet.write(Field::codeText, page);
    refresh();
    EXPECT_FALSE(GetWindowLongW(box, GWL_STYLE) & ES_READONLY);
    Text shown = gbkText(box);
    EXPECT_LT(shown.size(), page.size());
    EXPECT_TRUE(page.starts_with(shown));
  };

  startFilling();
  EXPECT_TRUE(driver::waitFor([&] {
    pump();
    return gbkText(box).size() == page.size();
  }));
  EXPECT_EQ(gbkText(box), page);
  EXPECT_EQ(SendMessageW(box, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  EXPECT_EQ(sheet.read(Field::codeText), page);  // the program's own pieces are no edits

  // Typed, pasted over a selection, or a click that places the caret: each time the box is whole
  // before the input reaches it, and the edit is one of the whole text.
  struct Input {
    const char* what;
    std::function<void()> give;
    Text after;
  };
  const Input inputs[] = {
      {"a character typed", [&] { SendMessageW(box, WM_CHAR, L'x', 1); }, "x" + page},
      {"a selection pasted over",
       [&] {
         SendMessageW(box, EM_SETSEL, 0, 2);
         SendMessageW(box, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"贴"));
       },
       "贴" + page.substr(2)},
      {"the caret to the end, then a character",
       [&] {
         SendMessageW(box, EM_SETSEL, 0x7FFFFFFF, 0x7FFFFFFF);  // the end of the whole text
         SendMessageW(box, WM_CHAR, L'y', 1);
       },
       page + "y"},
      {"a click, then a character",
       [&] {
         SendMessageW(box, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
         SendMessageW(box, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
         SendMessageW(box, WM_CHAR, L'z', 1);
       },
       "z" + page},
  };
  for (const Input& input : inputs) {
    SCOPED_TRACE(input.what);
    startFilling();
    SetFocus(box);
    input.give();
    EXPECT_EQ(gbkText(box), input.after);
    EXPECT_EQ(sheet.read(Field::codeText), input.after);
    pump();
    EXPECT_EQ(gbkText(box), input.after) << "no piece comes after the edit";
  }
}

TEST_F(MainWindowTest, ButtonsRunTheirCommands) {
  click("按钮10");
  EXPECT_EQ(platform.pickerCalls, 1);
  SendMessageW(control("编辑框_目录名称"), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"C:\\d\\"));
  click("按钮7");
  EXPECT_EQ(platform.opened, std::vector<Text>{"C:\\d\\"});
  sheet.write(Field::codeText, "<html/>");
  click("按钮1");
  EXPECT_EQ(platform.clipboard, std::vector<Text>{"<html/>"});
  click("按钮5");
  EXPECT_EQ(platform.messages.back(), "欢迎使用！请按提示操作，开始 第一步！");
  EXPECT_EQ(gbkText(control("编辑框_目录名称")), "");  // emptied, and the box shows it
  EXPECT_EQ(gbkText(control("标签2")), "");
}

TEST_F(MainWindowTest, ButtonsSixAndElevenDoNothing) {
  auto state = [&] {
    std::vector<Text> all;
    for (std::size_t i = 0; i < pricelist::fieldCount; ++i) all.push_back(sheet.read(static_cast<Field>(i)));
    for (std::size_t i = 0; i < pricelist::captionCount; ++i)
      all.push_back(sheet.caption(static_cast<pricelist::Caption>(i)));
    for (std::size_t i = 0; i < pricelist::tableCount; ++i)
      all.push_back(std::to_string(sheet.rowCount(static_cast<pricelist::Table>(i))));
    return all;
  };
  std::vector<Text> before = state();
  for (const char* button : {"按钮6", "按钮11"}) {
    click(button);
    EXPECT_EQ(state(), before) << button;
  }
  EXPECT_EQ(platform.calls(), 0u);
}

// pricelist.exe's resources, where the pages the links open by default are; this test program
// has none of its own.
HMODULE programResources() {
  static HMODULE module = LoadLibraryExW(driver::tool(L"pricelist").c_str(), nullptr,
                                         LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  return module;
}

// A click on a link, or Enter on it, has the shell open what the link names in the browser: the
// address the build gave it, or else the page the program ships, unpacked where the browser can
// read it, its pictures beside it.
TEST_F(MainWindowTest, LinksOpenTheirPages) {
  DestroyWindow(window);
  ASSERT_NE(programResources(), nullptr);
  window = app::createMainWindow({.program = &program,
                                  .quitOnClose = false,
                                  .say = [this](const std::string& text) { said.push_back(text); },
                                  .resources = programResources()});
  ASSERT_NE(window, nullptr);
  ShowWindow(window, SW_SHOWNORMAL);
  struct Case {
    const char* link;
    bool byKeyboard;
    const char* address;       // the build's setting
    const char* pageHolds;     // what the shipped page says, when the setting is empty
    const wchar_t* picture;    // a file the shipped page shows, beside it
  };
  const Case cases[] = {
      {"超级链接框1", false, PRICELIST_TUTORIAL_URL, "报价单图表制作器 使用教程", L"tutorial-writer.png"},
      {"超级链接框2", false, PRICELIST_SITE_URL, "新版本从哪里来", nullptr},
      {"超级链接框3", false, PRICELIST_SITE_URL, "新版本从哪里来", nullptr},
      {"超级链接框1", true, PRICELIST_TUTORIAL_URL, "报价单图表制作器 使用教程", L"window-96dpi.png"},
      {"超级链接框3", true, PRICELIST_SITE_URL, "新版本从哪里来", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.link) + (c.byKeyboard ? " Enter" : " click"));
    std::wstring address = app::toWide(c.address);
    bool shipped = address.empty();
    driver::ShellHook browser(shipped ? L"htmlfile" : address.substr(0, address.find(L':')).c_str());
    HWND link = control(c.link);
    if (c.byKeyboard) {
      SetFocus(link);
      SendMessageW(link, WM_KEYDOWN, VK_RETURN, 0);
    } else {
      LPARAM onCaption = MAKELPARAM(scaled(8), scaled(8));  // on the first characters
      SendMessageW(link, WM_LBUTTONDOWN, MK_LBUTTON, onCaption);
      SendMessageW(link, WM_LBUTTONUP, 0, onCaption);
    }
    EXPECT_TRUE(driver::waitFor([&] { return !browser.opened().empty(); }));
    std::vector<std::wstring> opened = browser.opened();
    ASSERT_EQ(opened.size(), 1u);
    if (!shipped) {
      EXPECT_EQ(opened.front(), address);
      continue;
    }
    // The page in its UTF-8, as a browser reads it.
    std::string page = driver::readBytes(opened.front()).value_or("");
    std::wstring wide(MultiByteToWideChar(CP_UTF8, 0, page.data(), static_cast<int>(page.size()), nullptr, 0), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, page.data(), static_cast<int>(page.size()), wide.data(), static_cast<int>(wide.size()));
    EXPECT_NE(wide.find(app::toWide(c.pageHolds)), std::wstring::npos);
    if (c.picture) {
      std::wstring folder = opened.front().substr(0, opened.front().find_last_of(L'\\') + 1);
      EXPECT_GT(driver::readBytes(folder + c.picture).value_or("").size(), 1000u);
    }
  }
  EXPECT_EQ(platform.calls(), 0u);  // the links are no commands of the program
  EXPECT_TRUE(said.empty());
}

// A step that throws is reported by the window, which then carries on.
TEST_F(MainWindowTest, AStepThatFailsIsReportedAndTheWindowCarriesOn) {
  struct Case {
    const char* what;
    std::function<void()> fail;
    bool byButton;  // the clear-all command, else an edit of the folder field
    app::told::Unexpected why;
  };
  const Case cases[] = {
      {"out of memory", [] { throw std::bad_alloc(); }, false, app::told::Unexpected::outOfMemory},
      {"a library's error, in its English", [] { throw std::runtime_error("disk on fire"); }, true, app::told::Unexpected::libraryError},
      {"anything else", [] { throw 7; }, false, app::told::Unexpected::unknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    said.clear();
    platform.messages.clear();
    platform.listingFails = c.fail;
    if (c.byButton)
      click("按钮5");
    else
      SendMessageW(control("编辑框_目录名称"), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"C:\\图片\\"));
    EXPECT_EQ(said, std::vector<Text>{app::told::stepFailed(c.why)});
    EXPECT_EQ(said.front().find("disk on fire"), Text::npos) << "a library's English means nothing to the seller";
    EXPECT_TRUE(platform.messages.empty());  // the failed step went no further

    platform.listingFails = nullptr;
    click("按钮5");
    EXPECT_EQ(platform.messages, std::vector<Text>{"欢迎使用！请按提示操作，开始 第一步！"});
    EXPECT_EQ(gbkText(control("编辑框_目录名称")), "");
  }
}

// A drop as the shell makes it: a DROPFILES block followed by the wide paths, each ended by a
// zero, and one more zero.
HGLOBAL dropOf(const std::vector<std::wstring>& paths) {
  std::wstring list;
  for (const std::wstring& path : paths) list += path + L'\0';
  list += L'\0';
  HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + list.size() * sizeof(wchar_t));
  auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = TRUE;
  std::copy(list.begin(), list.end(), reinterpret_cast<wchar_t*>(drop + 1));
  GlobalUnlock(memory);
  return memory;
}

// Dropped on the window, a folder is built as if the folder dialog had named it.
TEST_F(MainWindowTest, ADroppedFolderIsBuilt) {
  EXPECT_TRUE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
  driver::TempFolder base(L"拖放");
  CreateDirectoryW((base / L"子").c_str(), nullptr);
  CreateDirectoryW((base / L"二").c_str(), nullptr);
  CreateDirectoryW((base / L"한글").c_str(), nullptr);  // GBK has no Hangul
  driver::writeBytes(base / L"a.png", "picture");
  const Text folder = app::toGbk(base.path());
  struct Case {
    const char* what;
    std::vector<std::wstring> dropped;
    bool answer;                // to the question, if one is asked
    std::optional<Text> asked;  // the folder the question names; none: no question
    std::optional<Text> built;  // the folder the build is given; none: no build
  };
  const Case cases[] = {
      {"a folder", {base / L"子"}, false, std::nullopt, folder + "\\子"},
      {"a file, and No", {base / L"a.png"}, false, folder, std::nullopt},
      {"a file, and Yes", {base / L"a.png"}, true, folder, folder},
      {"several: the first folder", {base / L"a.png", base / L"二", base / L"子"}, false, std::nullopt,
       folder + "\\二"},
      {"a name GBK cannot spell", {base / L"한글"}, false, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform.checkedFolders.clear();
    platform.questions.clear();
    platform.answer = c.answer;
    said.clear();
    SendMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(dropOf(c.dropped)), 0);
    ASSERT_EQ(platform.questions.size(), c.asked ? 1u : 0u);
    if (c.asked) {
      EXPECT_NE(platform.questions[0].find(*c.asked), Text::npos) << platform.questions[0];
    }
    EXPECT_EQ(platform.checkedFolders, c.built ? std::vector<Text>{*c.built} : std::vector<Text>{});
    if (std::string(c.what).starts_with("a name")) {
      ASSERT_EQ(said.size(), 1u);
      EXPECT_EQ(said[0], app::told::folderNameUnusable());
    } else {
      EXPECT_TRUE(said.empty());
    }
  }

  // While a box has the window disabled, a drop is refused, and the drag's source sees that.
  EnableWindow(window, FALSE);
  EXPECT_FALSE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
  platform.checkedFolders.clear();
  SendMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(dropOf({base / L"子"})), 0);
  EXPECT_TRUE(platform.checkedFolders.empty());
  EnableWindow(window, TRUE);
  EXPECT_TRUE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);

  // Where the program can spell such a path (its platform remembers what the text stands for),
  // the same drop is built.
  HWND spelling = app::createMainWindow(
      {.program = &program, .quitOnClose = false, .spellPath = [](const std::wstring&) { return Text("C:\??"); }});
  platform.checkedFolders.clear();
  SendMessageW(spelling, WM_DROPFILES, reinterpret_cast<WPARAM>(dropOf({base / L"한글"})), 0);
  EXPECT_EQ(platform.checkedFolders, std::vector<Text>{"C:\??"});
  DestroyWindow(spelling);
}

// Tab visits the controls in view in reading order: the top band in the small window, every
// control that takes the focus once the window is maximised.
TEST_F(MainWindowTest, TabVisitsTheControlsInView) {
  auto tabOrder = [&] {
    std::vector<Text> names;
    HWND first = control("超级链接框1");
    HWND h = first;
    do {
      names.push_back(app::controlRow(*app::controlOfId(GetDlgCtrlID(h))).name);
      h = GetNextDlgTabItem(window, h, FALSE);
    } while (h && h != first && names.size() <= app::controlCount);
    return names;
  };
  const std::vector<Text> topBandOrder = {"超级链接框1", "编辑框_目录名称", "按钮10", "按钮7", "按钮_生成报价单图片",
                                          "编辑框10", "超级链接框2", "超级链接框3"};
  EXPECT_EQ(tabOrder(), topBandOrder);
  ShowWindow(window, SW_MAXIMIZE);
  RECT client;
  GetClientRect(window, &client);
  std::vector<Text> inView;
  for (const app::ControlRow& row : app::controlRows()) {
    RECT r = rectInClient(window, driver::controlWindow(window, row.id)), common;
    if (row.kind != app::Kind::label && row.kind != app::Kind::groupBox && IntersectRect(&common, &client, &r))
      inView.push_back(row.name);
  }
  // The pictures' button, last in the table, comes right after 按钮7.
  inView.pop_back();
  inView.insert(std::find(inView.begin(), inView.end(), Text("按钮7")) + 1, "按钮_生成报价单图片");
  std::vector<Text> all = tabOrder();
  EXPECT_EQ(all, inView);
  EXPECT_GT(all.size(), topBandOrder.size());
  EXPECT_EQ(std::vector<Text>(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(topBandOrder.size())), topBandOrder);
}

// The window takes the icon of the module it is made for: the program's, loaded here as data.
// (Another process cannot read a window's icons under Wine, so this looks from inside.)
// Windows 7 and 8 lack the functions that give a window's DPI and the frame at a DPI: the window
// then works them out the older way, and must come out as it does with them.
TEST(NewerFunctions, TheirAbsenceChangesNeitherSizeNorPlaces) {
  ASSERT_NE(app::win::NewerFunctions::ofThisWindows().getDpiForWindow, nullptr) << "this Wine has them";
  struct Shape {
    SIZE outer;
    std::vector<POINT> places;
    std::vector<SIZE> sizes;
    UINT dpi;
  };
  auto shapeOf = [](const app::win::NewerFunctions* newer) {
    FakePlatform platform;
    pricelist::Program program{platform};
    HWND window = app::createMainWindow(
        {.program = &program, .quitOnClose = false, .say = [](const std::string&) {}, .newer = newer});
    Shape shape{};
    if (!window) return shape;
    RECT r;
    GetWindowRect(window, &r);
    shape.outer = {r.right - r.left, r.bottom - r.top};
    for (const char* name : {"超级链接框1", "编辑框_目录名称", "按钮10", "编辑框10", "超级链接框3", "分组框3", "超级列表框3"}) {
      HWND c = driver::namedControl(window, name);
      GetWindowRect(c, &r);
      MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
      shape.places.push_back({r.left, r.top});
      shape.sizes.push_back({r.right - r.left, r.bottom - r.top});
    }
    shape.dpi = app::win::Dpi(newer ? *newer : app::win::NewerFunctions::ofThisWindows()).ofWindow(window);
    DestroyWindow(window);
    return shape;
  };
  const app::win::NewerFunctions none{};  // as on Windows 7
  Shape with = shapeOf(nullptr), without = shapeOf(&none);
  EXPECT_EQ(without.dpi, with.dpi);
  EXPECT_EQ(without.outer.cx, with.outer.cx);
  EXPECT_EQ(without.outer.cy, with.outer.cy);
  ASSERT_EQ(without.places.size(), with.places.size());
  for (std::size_t i = 0; i < with.places.size(); ++i) {
    EXPECT_EQ(without.places[i].x, with.places[i].x) << i;
    EXPECT_EQ(without.places[i].y, with.places[i].y) << i;
    EXPECT_EQ(without.sizes[i].cx, with.sizes[i].cx) << i;
    EXPECT_EQ(without.sizes[i].cy, with.sizes[i].cy) << i;
  }
  if (with.dpi == USER_DEFAULT_SCREEN_DPI) {  // the top band and the frame, no more
    EXPECT_EQ(without.outer.cx, 715);
    EXPECT_EQ(without.outer.cy, 173);
  }
}

TEST(MainWindowIcon, IsTheProgramsInTheSizesOfTheDpi) {
  // Stays loaded: the window class made for it lives until the process ends.
  HMODULE exe = LoadLibraryExW((driver::exeFolder() + L"pricelist.exe").c_str(), nullptr,
                               LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(exe, nullptr);
  FakePlatform platform;
  pricelist::Program program{platform};
  HWND window = app::createMainWindow({.program = &program, .instance = exe, .quitOnClose = false});
  ASSERT_NE(window, nullptr);
  EXPECT_NE(GetClassLongPtrW(window, GCLP_HICON), 0);
  EXPECT_NE(GetClassLongPtrW(window, GCLP_HICONSM), 0);
  UINT dpi = app::win::Dpi().ofWindow(window);
  struct Case {
    WPARAM which;
    int metric;
  };
  for (const Case& c : {Case{ICON_BIG, SM_CXICON}, Case{ICON_SMALL, SM_CXSMICON}}) {
    auto icon = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, c.which, 0));
    ASSERT_NE(icon, nullptr) << c.which;
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP bitmap{};
    GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
    EXPECT_EQ(bitmap.bmWidth, app::win::Dpi().systemMetric(c.metric, dpi)) << c.which;
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
  }
  DestroyWindow(window);
}

}  // namespace
