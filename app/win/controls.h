// Typed calls on the common controls the main window uses, so that the window code says what it
// does to a box or a list and the messages, casts and buffers stay here.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "app/win/handles.h"

namespace app::win {

// A window's text, as the system holds it and as the program's GBK.
std::wstring windowText(HWND h);
std::string gbkWindowText(HWND h);

// Where a child window lies in its parent's client area.
RECT rectInClient(HWND parent, HWND child);

// A font the window owns; deleted with it.
class Font {
 public:
  Font() = default;
  // The face (GBK) in the size of `points` at `dpi`, in the Chinese character set.
  Font(std::string_view gbkFace, int points, UINT dpi, LONG weight);
  HFONT get() const { return h_.h; }

 private:
  GdiObject<HFONT> h_;
};
void setFont(HWND h, const Font& font);

// The controls are made one call per kind, as children of `parent` with the child-window id `id`,
// at no size yet: the window places them. Children of the window itself, not of the group box they
// stand in: a group box passes no WM_COMMAND on.

namespace edit {
enum class Lines { one, wrapped, wrappedWithScrollBar };
// A box that takes any length (a field may hold a whole page) and leaves Esc alone.
HWND create(HWND parent, int id, const std::wstring& text, Lines lines);

// Puts `text` in at character `at`, the selection and the first visible line where they were:
// adding at the end would otherwise scroll the box there.
void insertKeepingPlace(HWND box, std::size_t at, const std::wstring& text);
// How many lines of its font the box shows at its present size (at least one).
std::size_t linesInView(HWND box);
}  // namespace edit

namespace button {
HWND create(HWND parent, int id, const std::wstring& caption);
HWND createGroupBox(HWND parent, int id, const std::wstring& caption);
}  // namespace button

namespace label {
enum class Layout { centred, wrapped, oneLine };
HWND create(HWND parent, int id, const std::wstring& text, Layout layout);
}  // namespace label

namespace listView {
// A list in columns that asks its owner for each cell (LVS_OWNERDATA) and selects whole rows.
HWND create(HWND parent, int id);
void addColumn(HWND list, int index, const std::wstring& title, int width);
void setColumnWidth(HWND list, int index, int width);
// Of a list that asks its owner for each cell (LVS_OWNERDATA); drawn with its next paint.
void setRowCount(HWND list, std::size_t rows);
// The cell a LVN_GETDISPINFOW asks for; nullptr when it asks for no text.
LVITEMW* cellAskedFor(const NMHDR& notification);
// The text into the buffer of the cell asked for, cut to its size.
void answerCell(LVITEMW& cell, const std::wstring& text);
}  // namespace listView

namespace link {
// A link whose caption is one link as a whole, in the colour of WM_CTLCOLORSTATIC rather than the
// system's link colour, on the parent's background.
HWND create(HWND parent, int id, const std::wstring& caption);
}  // namespace link

}  // namespace app::win
