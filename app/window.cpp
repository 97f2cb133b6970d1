#include "app/window.h"

#include <commctrl.h>
#include <shellapi.h>

#include <array>
#include <exception>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "app/drop.h"
#include "app/field_box.h"
#include "app/gbk.h"
#include "app/modal.h"
#include "app/picture_run.h"
#include "app/picture_set.h"
#include "app/told.h"
#include "app/win/controls.h"
#include "app/win/handles.h"
#include "app/win/newer_api.h"
#include "pricelist/gbk_literals.h"

namespace app {
namespace {

using pricelist::Caption;
using pricelist::Field;
using pricelist::Table;
using namespace pricelist::literals;

constexpr wchar_t className[] = L"DrovikPriceListMaker";
constexpr std::string_view title = u8"Drovik报价单图表制作器-Drovik工作室 Tolvern部 友情制作"_gbk;
// The outer size, title bar and frame included, shows just the top band of the controls.
constexpr Size outerSize{715, 173};
constexpr Point firstPlace{50, 50};  // where the window opens on the screen
// A fixed frame; maximising is how the user reaches the controls outside the top band.
constexpr DWORD frameStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

// The default Chinese face; 标签7 names this same face, so one font serves both.
constexpr std::string_view fontFace = u8"宋体"_gbk;
constexpr int fontPoints = 9;  // 12 pixels at 96 DPI
constexpr COLORREF redText = RGB(255, 0, 0);
// Wine's SysLink draws its links in its own colour whatever the parent says; Windows' takes this.
constexpr COLORREF linkBlue = RGB(0, 0, 255);

int scale(int pixelsAt96, UINT dpi) { return MulDiv(pixelsAt96, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI); }

// outerSize is the top band plus the frame at 96 DPI. The title bar and frame do not grow in step
// with the controls at other DPIs, so the client area scales and the frame of that DPI is added:
// the window then shows the top band and nothing below it at every DPI.
Size outerSizeFor(UINT dpi, const win::Dpi& metrics) {
  RECT frame = metrics.frame(frameStyle, 0, USER_DEFAULT_SCREEN_DPI);
  RECT r{0, 0, scale(outerSize.cx - (frame.right - frame.left), dpi), scale(outerSize.cy - (frame.bottom - frame.top), dpi)};
  RECT around = metrics.frame(frameStyle, 0, dpi);
  return {r.right + around.right - around.left, r.bottom + around.bottom - around.top};
}

bool takesFocus(const ControlRow& row) { return row.kind != Kind::label && row.kind != Kind::groupBox; }

constexpr UINT_PTR fillTimer = 1;

class MainWindow final : public DialogOwner {
 public:
  MainWindow(HWND hwnd, const MainWindowArgs& args)
      : hwnd_(hwnd),
        program_(*args.program),
        sheet_(args.program->sheet()),
        quitOnClose_(args.quitOnClose),
        say_(args.say),
        spellPath_(args.spellPath),
        resources_(args.resources ? args.resources
                                  : args.instance ? args.instance
                                                  : GetModuleHandleW(nullptr)),
        metrics_(args.newer ? *args.newer : win::NewerFunctions::ofThisWindows()),
        systemPath_(args.systemPath),
        openFolder_(args.openFolder) {}

  LRESULT handle(UINT msg, WPARAM wp, LPARAM lp);
  void refresh();
  HWND window() const override { return hwnd_; }
  void beforeModal() override;
  void afterModal() override;
  void focusField(Field f) override;

 private:
  bool onCreate();
  void onDestroy();
  void onCommand(int id, UINT code);
  LRESULT onNotify(const NMHDR& hdr);
  LRESULT onCtlColorStatic(HDC dc, HWND control);
  void onSize();
  void onDpiChanged(UINT dpi, const RECT& suggested);
  void onDropFiles(HDROP drop);
  void onFillTimer();
  void startPictures();
  void onPicturesProgress(std::size_t done, std::size_t rows);
  void onPicturesDone();
  // A step that writes the page waits while the pictures are being made.
  bool waitsForPictures(std::function<void()> step);
  void openLink(const LinkTarget& target);
  void rememberFocus();
  HWND focusTarget() const;

  HWND create(const ControlRow& row);
  void setUp(const ControlRow& row, HWND h);
  void makeFonts();
  void layOut();
  void setIcons();
  void updateTabStops();
  void run(const std::function<void()>& step);
  void say(const std::string& gbkText);

  void userEdited(Field f, HWND edit);
  void fillCell(LVITEMW& cell, Table t);

  HWND control(Control c) const { return controls_[static_cast<std::size_t>(c)]; }
  HWND control(Field f) const { return control(controlOf(f)); }
  FieldBox& box(Field f) { return boxes_[static_cast<std::size_t>(f)]; }
  bool inView(HWND h) const;
  void showField(Field f);
  void showFieldsInView();
  void showCaption(Caption c);
  void showTable(Table t);

  HWND hwnd_;
  pricelist::Program& program_;
  pricelist::WorkSheet& sheet_;
  bool quitOnClose_;
  std::function<void(const std::string&)> say_;
  std::function<std::string(const std::wstring&)> spellPath_;
  HMODULE resources_;
  win::Dpi metrics_;
  UINT dpi_ = USER_DEFAULT_SCREEN_DPI;
  win::Font font_;
  win::Font boldFont_;
  win::Icon bigIcon_;  // the window shows them: they go with it
  win::Icon smallIcon_;
  std::array<HWND, controlCount> controls_{};
  std::array<FieldBox, pricelist::fieldCount> boxes_;  // each field in its box
  // The control that had the focus last; it gets it back when the window is active again. The
  // folder field to begin with: naming the folder is the first thing to do.
  HWND focus_ = nullptr;
  std::function<std::wstring(const std::string&)> systemPath_;
  std::function<bool(const std::string&)> openFolder_;
  pictures::Run pictures_;
  std::wstring picturesFolder_;  // the folder of the run, as the seller reads it
  std::string picturesField_;    // the folder field's text it started from
  std::function<void()> afterPictures_;  // the step that waits for the run
  HWND picturesFocus_ = nullptr;  // where the focus went from the button for the run
};

LRESULT MainWindow::handle(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CREATE:
      return onCreate() ? 0 : -1;
    case WM_CLOSE:
      // The run stops, and the pictures of the run before stay as they were.
      pictures_.stop();
      break;
    case WM_DESTROY:
      onDestroy();
      return 0;
    case pictures::progressMessage:
      onPicturesProgress(wp, static_cast<std::size_t>(lp));
      return 0;
    case pictures::doneMessage:
      onPicturesDone();
      return 0;
    case WM_COMMAND:
      onCommand(LOWORD(wp), HIWORD(wp));
      return 0;
    case WM_NOTIFY:
      return onNotify(*reinterpret_cast<const NMHDR*>(lp));
    case WM_CTLCOLORSTATIC:
      return onCtlColorStatic(reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp));
    case WM_SIZE:
      onSize();
      return 0;
    case WM_DPICHANGED:
      onDpiChanged(HIWORD(wp), *reinterpret_cast<const RECT*>(lp));
      return 0;
    case WM_DROPFILES:
      onDropFiles(reinterpret_cast<HDROP>(wp));
      return 0;
    case WM_ACTIVATE:
      // A box that disables the window has taken the focus already; another program has not.
      if (LOWORD(wp) == WA_INACTIVE) rememberFocus();
      break;  // on activation DefWindowProc focuses the window, which hands it on (WM_SETFOCUS)
    case WM_SETFOCUS:
      if (HWND target = focusTarget()) SetFocus(target);
      return 0;
    case WM_ENABLE:
      // While a box has the window disabled a drop is refused, and its source sees that.
      DragAcceptFiles(hwnd_, wp ? TRUE : FALSE);
      return 0;
    case WM_TIMER:
      if (wp == fillTimer) onFillTimer();
      return 0;
  }
  return DefWindowProcW(hwnd_, msg, wp, lp);
}

bool MainWindow::onCreate() {
  dpi_ = metrics_.ofWindow(hwnd_);
  // The controls are made with the sheet's present texts, so nothing is behind yet.
  sheet_.takeChanges();
  for (const ControlRow& row : controlRows()) {
    HWND h = create(row);
    if (!h) return false;
    controls_[static_cast<std::size_t>(row.id)] = h;
    setUp(row, h);
  }
  SetWindowPos(control(tabbedLater), control(tabbedBefore), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  layOut();
  setIcons();
  Size outer = outerSizeFor(dpi_, metrics_);
  SetWindowPos(hwnd_, nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  updateTabStops();
  focus_ = control(Field::folderField);
  // A folder dropped anywhere on the window, its controls included: a child that does not take
  // drops itself hands them to the window.
  DragAcceptFiles(hwnd_, TRUE);
  return true;
}

void MainWindow::onDestroy() {
  pictures_.stop();
  if (quitOnClose_) PostQuitMessage(0);
}

HWND MainWindow::create(const ControlRow& row) {
  std::wstring text = row.text ? toWide(row.text) : std::wstring();
  const Field* f = std::get_if<Field>(&row.shows);
  if (f) text = toWide(sheet_.read(*f));
  if (const Caption* c = std::get_if<Caption>(&row.shows)) text = toWide(sheet_.caption(*c));
  int id = controlId(row.id);
  switch (row.kind) {
    case Kind::edit:
      return win::edit::create(hwnd_, id, text,
                               !f || !sheet_.multiLine(*f)          ? win::edit::Lines::one
                               : (row.notes & verticalScrollBar) ? win::edit::Lines::wrappedWithScrollBar
                                                                   : win::edit::Lines::wrapped);
    case Kind::button:
      return win::button::create(hwnd_, id, text);
    case Kind::groupBox:
      return win::button::createGroupBox(hwnd_, id, text);
    case Kind::label:
      return win::label::create(hwnd_, id, text,
                                (row.notes & centred) ? win::label::Layout::centred
                                : (row.notes & wraps) ? win::label::Layout::wrapped
                                                      : win::label::Layout::oneLine);
    case Kind::listView:
      return win::listView::create(hwnd_, id);
    case Kind::link:
      return win::link::create(hwnd_, id, text);  // linkBlue
  }
  return nullptr;
}

void MainWindow::setUp(const ControlRow& row, HWND h) {
  if (const Field* f = std::get_if<Field>(&row.shows)) box(*f).attach(h);
  if (const Table* t = std::get_if<Table>(&row.shows)) {
    const auto& columns = pricelist::tableDefinition(*t).columns;
    for (std::size_t i = 0; i < columns.size(); ++i)
      win::listView::addColumn(h, static_cast<int>(i), toWide(columns[i].title.bytes()), scale(columns[i].width, dpi_));
    win::listView::setRowCount(h, sheet_.rowCount(*t));
  }
}

void MainWindow::makeFonts() {
  // The old fonts go only once no control uses them any more.
  win::Font normal(fontFace, fontPoints, dpi_, FW_NORMAL), heavy(fontFace, fontPoints, dpi_, FW_BOLD);
  for (const ControlRow& row : controlRows())
    if (HWND h = control(row.id)) win::setFont(h, (row.notes & bold) ? heavy : normal);
  font_ = std::move(normal);
  boldFont_ = std::move(heavy);
}

void MainWindow::layOut() {
  for (const ControlRow& row : controlRows()) {
    Point at = placeInWindow(row.id);
    SetWindowPos(control(row.id), nullptr, scale(at.x, dpi_), scale(at.y, dpi_), scale(row.size.cx, dpi_),
                 scale(row.size.cy, dpi_), SWP_NOZORDER | SWP_NOACTIVATE);
    if (auto t = std::get_if<Table>(&row.shows)) {
      const auto& columns = pricelist::tableDefinition(*t).columns;
      for (std::size_t i = 0; i < columns.size(); ++i)
        win::listView::setColumnWidth(control(row.id), static_cast<int>(i), scale(columns[i].width, dpi_));
    }
  }
  // After the sizes, so a link lays its caption out in its final width.
  makeFonts();
}

void MainWindow::setIcons() {
  // Drawn for each size, so each DPI gets its own picture rather than a scaled one.
  auto load = [&](int metric) {
    int size = metrics_.systemMetric(metric, dpi_);
    return win::Icon{static_cast<HICON>(LoadImageW(reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(hwnd_, GWLP_HINSTANCE)),
                                                   MAKEINTRESOURCEW(iconResource), IMAGE_ICON, size, size, 0))};
  };
  win::Icon big = load(SM_CXICON), small = load(SM_CXSMICON);
  if (!big || !small) return;  // a module without the program's resources (a test's)
  SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big.h));
  SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small.h));
  // The window shows these now: the ones it showed before can go.
  bigIcon_ = std::move(big);
  smallIcon_ = std::move(small);
}

// Tab visits the controls the user can see: those outside the top band only once the window is
// enlarged.
void MainWindow::updateTabStops() {
  for (const ControlRow& row : controlRows()) {
    if (!takesFocus(row)) continue;
    HWND h = control(row.id);
    LONG style = GetWindowLongW(h, GWL_STYLE);
    LONG wanted = inView(h) ? style | WS_TABSTOP : style & ~WS_TABSTOP;
    if (wanted != style) SetWindowLongW(h, GWL_STYLE, wanted);
  }
}

void MainWindow::onSize() {
  showFieldsInView();
  updateTabStops();
}

void MainWindow::onDpiChanged(UINT dpi, const RECT& suggested) {
  dpi_ = dpi;
  layOut();
  setIcons();
  SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::onCommand(int id, UINT code) {
  std::optional<Control> c = controlOfId(id);
  if (!c) return;  // IDOK and IDCANCEL from Enter and Esc: nothing to do
  const ControlRow& row = controlRow(*c);
  if (const Runs* runs = std::get_if<Runs>(&row.does)) {
    if (code != BN_CLICKED) return;
    Command command = runs->command;
    auto step = [this, command] { run([&] { (program_.*command)(); }); };
    if (!runs->writesPage || !waitsForPictures(step)) step();
    return;
  }
  if (std::holds_alternative<MakesPictures>(row.does)) {
    if (code == BN_CLICKED) startPictures();
    return;
  }
  const Field* f = std::get_if<Field>(&row.shows);
  if (!f || !std::holds_alternative<EditsField>(row.does)) return;
  // The program's own writes into boxes notify too: they are no edit.
  if (code == EN_CHANGE && !box(*f).writing()) {
    // The user's input finishes the filling first (FieldBox); whatever else changed a box still
    // being filled, the rest of its text goes at its end before the box is read.
    if (box(*f).filling()) box(*f).finishAtEnd();
    // The edit runs the field's reaction, a step like a command's.
    run([&] { userEdited(*f, control(*c)); });
  }
  // The user is about to type into it, so it must hold the sheet's text now.
  if (code == EN_SETFOCUS && box(*f).stale()) showField(*f);
}

// Every step an event starts (a command, an edit's reaction, a drop) comes through here, and this
// is where the controls are brought up to date: once a step, after it, and never with the text of
// the box being typed in (the edit put it into the sheet as the box shows it, so it is no change to
// show). Before a dialog the step opens, Modal brings them up to date too.
//
// A step that fails unexpectedly (memory runs out over a huge folder, a library throws) is
// reported and abandoned; the window carries on, and the page on disk is untouched, because it is
// only ever replaced whole.
void MainWindow::run(const std::function<void()>& step) {
  told::Unexpected why;
  try {
    step();
    refresh();
    return;
  } catch (const std::bad_alloc&) {
    why = told::Unexpected::outOfMemory;
  } catch (const std::exception&) {
    // A library's own text is English and means nothing to the user.
    why = told::Unexpected::libraryError;
  } catch (...) {
    why = told::Unexpected::unknown;
  }
  say(told::stepFailed(why));
  refresh();
}

void MainWindow::say(const std::string& gbkText) {
  if (say_) {
    say_(gbkText);
    return;
  }
  Modal modal(this);
  messageBox(modal, gbkText, MB_OK);
}

void MainWindow::beforeModal() {
  refresh();
  // The box disables the window, which takes the focus from its control.
  rememberFocus();
}

// The window is activated again when a box goes, which gives the focus back too (WM_SETFOCUS);
// but the system may activate it later or, with another program in front, not at all: the
// control gets it back at once, and the caret is where the user left it.
void MainWindow::afterModal() {
  if (!IsWindowEnabled(hwnd_)) return;  // another box is still open
  // Only while no other program's window is in front (the box was, and the system may not have
  // activated anything yet, or only the desktop): the focus is never taken from another program.
  HWND front = GetForegroundWindow();
  DWORD process = 0;
  if (front && front != GetDesktopWindow() && front != GetShellWindow()) GetWindowThreadProcessId(front, &process);
  if (process != 0 && process != GetCurrentProcessId()) return;
  if (HWND target = focusTarget()) SetFocus(target);
}

void MainWindow::rememberFocus() {
  HWND focused = GetFocus();
  if (focused && IsChild(hwnd_, focused)) focus_ = focused;
}

// The control that had the focus, while the user can see it; else the folder field.
HWND MainWindow::focusTarget() const {
  if (focus_ && IsWindow(focus_) && inView(focus_)) return focus_;
  return control(Field::folderField);
}

void MainWindow::focusField(Field f) {
  focus_ = control(f);
  // Asked for by a step the user started here: the window is the one in front, or about to be.
  if (IsWindowEnabled(hwnd_)) SetFocus(focus_);
}

void MainWindow::openLink(const LinkTarget& target) {
  if (*target.address) {
    ShellExecuteW(hwnd_, L"open", toWide(target.address).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return;
  }
  std::optional<std::wstring> page = unpackShippedPage(target.shipped, resources_);
  if (!page) {
    say(told::shippedPageUnavailable());
    return;
  }
  ShellExecuteW(hwnd_, L"open", page->c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void MainWindow::onDropFiles(HDROP drop) {
  win::DroppedFiles files{drop};
  std::vector<std::wstring> items = droppedItems(files.h);
  files.close();
  // A box of an earlier step is open (it disables the window): that step has not finished yet.
  if (items.empty() || !IsWindowEnabled(hwnd_)) return;
  DropTarget dropped = folderToBuild(items);
  std::string folder;
  if (spellPath_) {
    folder = spellPath_(dropped.folder);
  } else {
    // The program's texts are GBK; a path it cannot spell would name some other place, or none.
    bool lossless = true;
    folder = toGbk(dropped.folder, &lossless);
    if (!lossless) {
      say(told::folderNameUnusable());
      return;
    }
  }
  auto step = [this, dropped, folder] {
    run([&] { dropped.ofAFile ? program_.buildFolderOfFile(folder) : program_.buildFolder(folder); });
  };
  if (!waitsForPictures(step)) step();
}

bool MainWindow::waitsForPictures(std::function<void()> step) {
  if (!pictures_.running()) return false;
  afterPictures_ = std::move(step);
  return true;
}

// The folder the folder field names, on a thread of its own; the button shows how far it is and
// takes no click until the run has ended.
void MainWindow::startPictures() {
  if (pictures_.running()) return;
  const std::string& field = sheet_.read(Field::folderField);
  if (field.find_first_not_of(" \t") == std::string::npos) {
    say(told::noFolderForPictures());
    focusField(Field::folderField);
    return;
  }
  std::wstring folder = systemPath_ ? systemPath_(field) : toWide(field);
  while (folder.size() > 1 && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
  picturesFolder_ = folder.starts_with(L"\\\\?\\UNC\\") ? L"\\\\" + folder.substr(8)
                    : folder.starts_with(L"\\\\?\\")     ? folder.substr(4)
                                                              : folder;
  picturesField_ = field;
  HWND button = control(Control::picturesButton);
  // A disabled control keeps no focus: the keyboard would go dead.
  if (GetFocus() == button) SetFocus(picturesFocus_ = GetNextDlgTabItem(hwnd_, button, FALSE));
  EnableWindow(button, FALSE);
  SetWindowTextW(button, toWide(told::picturesUnderWay()).c_str());
  if (!pictures_.start(hwnd_, {.folder = folder, .calls = {}})) {
    onPicturesDone();
  }
}

void MainWindow::onPicturesProgress(std::size_t done, std::size_t rows) {
  if (!pictures_.running()) return;
  SetWindowTextW(control(Control::picturesButton), toWide(told::picturesProgress(done, rows)).c_str());
}

void MainWindow::onPicturesDone() {
  pictures::Made made = pictures_.finish();
  HWND button = control(Control::picturesButton);
  SetWindowTextW(button, toWide(controlRow(Control::picturesButton).text).c_str());
  EnableWindow(button, TRUE);
  // The focus the run took from the button goes back to it, unless the user moved it since.
  if (HWND moved = std::exchange(picturesFocus_, nullptr)) {
    if (GetFocus() == moved)
      SetFocus(button);
    else if (focus_ == moved)
      focus_ = button;
  }
  if (made.outcome != pictures::Made::Outcome::stopped) {
    say(told::picturesMade(made, picturesFolder_));
    if (made.outcome == pictures::Made::Outcome::made && openFolder_ &&
        !openFolder_(picturesField_ + "\\" + toGbk(std::wstring(pictures::setFolderName))))
      say(told::picturesFolderNotOpened());
  }
  if (std::function<void()> step = std::exchange(afterPictures_, nullptr)) step();
}

void MainWindow::userEdited(Field f, HWND edit) {
  // The box already shows the text, so the refresh must not put it back (the caret would jump).
  sheet_.writeFromControl(f, win::gbkWindowText(edit));
}

LRESULT MainWindow::onNotify(const NMHDR& hdr) {
  std::optional<Control> c = controlOfId(static_cast<int>(hdr.idFrom));
  if (!c) return 0;
  const ControlRow& row = controlRow(*c);
  if (const Table* t = std::get_if<Table>(&row.shows)) {
    if (LVITEMW* cell = win::listView::cellAskedFor(hdr)) fillCell(*cell, *t);
  } else if (const Opens* opens = std::get_if<Opens>(&row.does); opens && (hdr.code == NM_CLICK || hdr.code == NM_RETURN)) {
    openLink(opens->target);
  }
  return 0;
}

void MainWindow::fillCell(LVITEMW& cell, Table t) {
  win::listView::answerCell(
      cell, toWide(sheet_.cell(t, static_cast<std::size_t>(cell.iItem), static_cast<std::size_t>(cell.iSubItem))));
}

LRESULT MainWindow::onCtlColorStatic(HDC dc, HWND h) {
  std::optional<Control> c = controlOfId(GetDlgCtrlID(h));
  if (!c || (controlRow(*c).kind != Kind::label && controlRow(*c).kind != Kind::link))
    return DefWindowProcW(hwnd_, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(h));
  const ControlRow& row = controlRow(*c);
  // No background of their own: 标签7 and 标签2 overlap, and both must stay readable.
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, row.kind == Kind::link ? linkBlue : (row.notes & red) ? redText : GetSysColor(COLOR_WINDOWTEXT));
  return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
}

bool MainWindow::inView(HWND h) const {
  RECT client, r = win::rectInClient(hwnd_, h), common;
  GetClientRect(hwnd_, &client);
  return IntersectRect(&common, &client, &r);
}

void MainWindow::showField(Field f) {
  // The timer's turn comes after the user's input and the painting: the window stays live.
  if (box(f).show(sheet_.read(f))) SetTimer(hwnd_, fillTimer, USER_TIMER_MINIMUM, nullptr);
}

void MainWindow::onFillTimer() {
  for (FieldBox& b : boxes_) {
    if (b.filling()) {
      b.fillPiece();
      return;
    }
  }
  KillTimer(hwnd_, fillTimer);
}

void MainWindow::showFieldsInView() {
  for (std::size_t i = 0; i < pricelist::fieldCount; ++i)
    if (boxes_[i].stale() && inView(boxes_[i].box())) showField(static_cast<Field>(i));
}

void MainWindow::showCaption(Caption c) {
  HWND label = control(controlOf(c));
  SetWindowTextW(label, toWide(sheet_.caption(c)).c_str());
  // A label without background leaves its old text standing: the window paints beneath it anew,
  // and the labels it overlaps draw themselves again on top.
  RECT r = win::rectInClient(hwnd_, label);
  RedrawWindow(hwnd_, &r, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void MainWindow::showTable(Table t) {
  HWND list = control(controlOf(t));
  win::listView::setRowCount(list, sheet_.rowCount(t));
  InvalidateRect(list, nullptr, FALSE);  // cells of rows that stayed may have changed too
}

void MainWindow::refresh() {
  pricelist::Changes changes = sheet_.takeChanges();
  for (std::size_t i = 0; i < pricelist::fieldCount; ++i)
    if (changes.fields[i]) boxes_[i].markStale();
  showFieldsInView();
  for (std::size_t i = 0; i < pricelist::captionCount; ++i)
    if (changes.captions[i]) showCaption(static_cast<Caption>(i));
  for (std::size_t i = 0; i < pricelist::tableCount; ++i)
    if (changes.tables[i]) showTable(static_cast<Table>(i));
}

MainWindow* windowOf(HWND hwnd) { return reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)); }

LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    const auto& args = *static_cast<const MainWindowArgs*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new MainWindow(hwnd, args)));
  }
  MainWindow* window = windowOf(hwnd);
  if (!window) return DefWindowProcW(hwnd, msg, wp, lp);
  LRESULT result = window->handle(msg, wp, lp);
  if (msg == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    delete window;
  }
  return result;
}

bool registerClass(HINSTANCE instance) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = windowProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // Shared: the class keeps them as long as the process runs. The window sets its own for its DPI.
  wc.hIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(iconResource), IMAGE_ICON, 0, 0,
                                           LR_DEFAULTSIZE | LR_SHARED));
  wc.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(iconResource), IMAGE_ICON,
                                             GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON),
                                             LR_SHARED));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = className;
  return RegisterClassExW(&wc) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

HWND createMainWindow(const MainWindowArgs& args) {
  HINSTANCE instance = args.instance ? args.instance : GetModuleHandleW(nullptr);
  if (!args.program || !registerClass(instance)) return nullptr;
  // onCreate sets the size again for the DPI of the monitor the window lands on.
  win::Dpi metrics(args.newer ? *args.newer : win::NewerFunctions::ofThisWindows());
  Size outer = outerSizeFor(metrics.system(), metrics);
  return CreateWindowExW(0, className, toWide(title).c_str(), frameStyle, firstPlace.x, firstPlace.y, outer.cx,
                         outer.cy, nullptr, nullptr, instance, const_cast<MainWindowArgs*>(&args));
}

DialogOwner* dialogOwner(HWND mainWindow) { return windowOf(mainWindow); }

}  // namespace app
