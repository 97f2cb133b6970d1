// The main window's 46 controls as rows of one table, and the one button its design does not have
// after them: where each stands, what it shows and what it does.
// Places and sizes are 96-DPI pixels; the window scales them to the monitor.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <variant>

#include "app/shipped_pages.h"
#include "pricelist/program.h"
#include "pricelist/worksheet.h"

namespace app {

// In the order the window makes them, which is also their tab order: the top band, the controls
// outside it that belong to the window itself, then each outer group box followed by its controls.
// A control that shows a work-sheet element has that element's name.
enum class Control : unsigned char {
  tutorialLink, folderGroup, folderField, pickFolderButton, onlyPicturesNote, fileCountCaption,
  openFolderButton, settingsGroup, widthLabel, imageWidth, shopSiteLink, ownSiteLink,

  rowHeadTemplate, widthAttributeText, rowTailTemplate, headerTemplate, lastRow, footerTemplate, rowBuffer,
  clearAllButton, editionLabel, copyButton, stepThreeButton, emptyLabel, addressTable,

  codeGroup, codeText, codeNote,
  prefixGroup, prefixField, applyReplacementsButton, echoCaption, idleStepFourButton,
  addressGroup, placeholderList, lineCountCaption, loadAddressesButton,
  fileGroup, folderLabel, sameNamesNote, fileTable,
  pairingGroup, idleLookUpButton, duplicatesHint, viewPicturesLabel, pairingTable,

  picturesButton,
};
inline constexpr std::size_t designedControlCount = 46;
inline constexpr std::size_t controlCount = 47;
// In the Tab order the pictures' button comes right after 按钮7, as the seller's steps come.
inline constexpr Control tabbedLater = Control::picturesButton, tabbedBefore = Control::openFolderButton;

enum class Kind : unsigned char { edit, button, label, groupBox, listView, link };

enum Note : unsigned {
  bold = 1u << 0,
  red = 1u << 1,
  centred = 1u << 2,
  wraps = 1u << 3,
  verticalScrollBar = 1u << 4,
};

// The work-sheet element whose text or rows the control shows, if any.
using Shows = std::variant<std::monostate, pricelist::Field, pricelist::Caption, pricelist::Table>;

struct Point {
  int x, y;
};
struct Size {
  int cx, cy;
};

using Command = void (pricelist::Program::*)();

// What a link opens: the web address the build gave it (ASCII), or else a page the program ships.
struct LinkTarget {
  const char* address;  // empty: `shipped`
  ShippedPage shipped;
};

// What the control does when the user uses it; nothing (std::monostate) for the rest.
struct Runs {  // a button: a click runs the program's command
  Command command;
  // It writes the page: while the pictures of the list are being made, it waits for them.
  bool writesPage = false;
};
// The button that draws the filled-in list as pictures, on a thread of the window's own.
struct MakesPictures {};
struct Opens {  // a link: a click, or Enter while it has the focus, opens its target
  LinkTarget target;
};
// An edit box: what the user types goes into the field it shows, and the work sheet runs the
// field's reaction (the program wires the folder listing, the line count and the prefix echo).
struct EditsField {};
using Does = std::variant<std::monostate, Runs, Opens, EditsField, MakesPictures>;

struct ControlRow {
  Control id;
  // The window's own name for the control (GBK), by which the tests and their tools find it:
  // 编辑框7, 按钮10, 标签2.
  const char* name;
  Kind kind;
  std::optional<Control> in;   // the group box that `place` is relative to
  Point place;
  Size size;
  const char* text;            // GBK; nullptr where the work sheet's element gives the text
  unsigned notes;
  Shows shows;
  Does does;
};

std::span<const ControlRow> controlRows();
const ControlRow& controlRow(Control c);
// The control's place in the window's client area (96-DPI pixels).
Point placeInWindow(Control c);
// The control that shows the work-sheet element: each has exactly one (checked when compiled).
Control controlOf(pricelist::Field f);
Control controlOf(pricelist::Caption c);
Control controlOf(pricelist::Table t);

// Child-window ids: clear of IDOK and IDCANCEL, which the dialog manager sends for Enter and Esc.
inline constexpr int firstControlId = 100;
inline int controlId(Control c) { return firstControlId + static_cast<int>(c); }
std::optional<Control> controlOfId(int id);

}  // namespace app
