// The main window's 46 controls as rows of one table: where each stands, what it shows and what
// it does.
// Places and sizes are 96-DPI pixels; the window scales them to the monitor.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <variant>

#include "app/shipped_pages.h"
#include "pricelist/program.h"
#include "pricelist/worksheet.h"

namespace app {

// In the design's order: the top band, the controls outside it that belong to the window itself,
// then each outer group box followed by its controls.
enum class Control : unsigned char {
  超级链接框1, 分组框2, 编辑框_目录名称, 按钮10, 标签7, 标签2, 按钮7, 分组框7, 标签8, 编辑框10,
  超级链接框2, 超级链接框3,

  编辑框7, 编辑框9, 编辑框8, 编辑框6, 编辑框5, 编辑框2, 编辑框4, 按钮5, 标签5, 按钮1, 按钮4, 标签6,
  超级列表框1,

  分组框3, 编辑框3, 标签4,
  分组框6, 编辑框_目录名称1, 按钮3, 标签3, 按钮6,
  分组框1, 编辑框1, 标签1, 按钮2,
  分组框4, 标签12, 标签13, 超级列表框2,
  分组框5, 按钮11, 标签15, 标签19, 超级列表框3,
};
inline constexpr std::size_t controlCount = 46;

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
};
struct Opens {  // a link: a click, or Enter while it has the focus, opens its target
  LinkTarget target;
};
// An edit box: what the user types goes into the field it shows, and the work sheet runs the
// field's reaction (the program wires the folder listing, the line count and the prefix echo).
struct EditsField {};
using Does = std::variant<std::monostate, Runs, Opens, EditsField>;

struct ControlRow {
  Control id;
  const char* name;            // the design's name, GBK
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
std::optional<Control> controlNamed(std::string_view gbkName);
// The control that shows the work-sheet element: each has exactly one (checked when compiled).
Control controlOf(pricelist::Field f);
Control controlOf(pricelist::Caption c);
Control controlOf(pricelist::Table t);

// Child-window ids: clear of IDOK and IDCANCEL, which the dialog manager sends for Enter and Esc.
inline constexpr int firstControlId = 100;
inline int controlId(Control c) { return firstControlId + static_cast<int>(c); }
std::optional<Control> controlOfId(int id);

}  // namespace app
