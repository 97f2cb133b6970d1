#include "app/win/controls.h"

#include <algorithm>
#include <cwchar>
#include <utility>

#include "app/gbk.h"

namespace app::win {

std::wstring windowText(HWND h) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(h)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(h, text.data(), static_cast<int>(text.size()))));
  return text;
}

std::string gbkWindowText(HWND h) { return toGbk(windowText(h)); }

RECT rectInClient(HWND parent, HWND child) {
  RECT r{};
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

Font::Font(std::string_view gbkFace, int points, UINT dpi, LONG weight) {
  LOGFONTW lf{};
  lf.lfHeight = -MulDiv(points, static_cast<int>(dpi), 72);
  lf.lfWeight = weight;
  lf.lfCharSet = GB2312_CHARSET;
  lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
  lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  lf.lfQuality = DEFAULT_QUALITY;
  lf.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
  std::wstring face = toWide(gbkFace);
  wcsncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
  h_ = GdiObject<HFONT>{CreateFontIndirectW(&lf)};
}

void setFont(HWND h, const Font& font) { SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE); }

namespace {

HWND createChild(HWND parent, int id, const wchar_t* windowClass, DWORD style, DWORD exStyle, const std::wstring& text) {
  return CreateWindowExW(exStyle, windowClass, text.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                         reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE)), nullptr);
}

}  // namespace

namespace edit {
namespace {

// Under the dialog manager a multi-line box takes Esc for a close of the window it sits in, and
// everything typed would be gone with it (IME users press Esc all the time). Asked whether it
// wants Esc, the box says no: the dialog manager then sends IDCANCEL, which the window ignores.
LRESULT CALLBACK refuseEscape(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
  LRESULT wants = DefSubclassProc(h, msg, wp, lp);
  if (msg == WM_GETDLGCODE && lp) {
    const MSG& key = *reinterpret_cast<const MSG*>(lp);
    if (key.message == WM_KEYDOWN && key.wParam == VK_ESCAPE) wants &= ~(DLGC_WANTALLKEYS | DLGC_WANTMESSAGE);
  }
  return wants;
}

}  // namespace

HWND create(HWND parent, int id, const std::wstring& text, Lines lines) {
  DWORD style = WS_TABSTOP | ES_LEFT;
  // Multi-line boxes wrap their long lines, so that every line of a page can be read in the
  // box's width.
  if (lines == Lines::one)
    style |= ES_AUTOHSCROLL;
  else
    style |= ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
  if (lines == Lines::wrappedWithScrollBar) style |= WS_VSCROLL;
  HWND box = createChild(parent, id, WC_EDITW, style, WS_EX_CLIENTEDGE, text);
  if (!box) return nullptr;
  SendMessageW(box, EM_SETLIMITTEXT, 0, 0);
  SetWindowSubclass(box, refuseEscape, 0, 0);
  return box;
}

void insertKeepingPlace(HWND box, std::size_t at, const std::wstring& text) {
  DWORD selStart = 0, selEnd = 0;
  SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&selStart), reinterpret_cast<LPARAM>(&selEnd));
  LRESULT top = SendMessageW(box, EM_GETFIRSTVISIBLELINE, 0, 0);
  SendMessageW(box, EM_SETSEL, at, at);
  SendMessageW(box, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
  SendMessageW(box, EM_SETSEL, selStart, selEnd);
  SendMessageW(box, EM_SCROLLCARET, 0, 0);
  SendMessageW(box, EM_LINESCROLL, 0, top - SendMessageW(box, EM_GETFIRSTVISIBLELINE, 0, 0));
}

std::size_t linesInView(HWND box) {
  RECT area{};
  SendMessageW(box, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&area));
  TEXTMETRICW metrics{};
  {
    WindowDc dc = windowDc(box);
    HGDIOBJ was = SelectObject(dc.h, reinterpret_cast<HGDIOBJ>(SendMessageW(box, WM_GETFONT, 0, 0)));
    GetTextMetricsW(dc.h, &metrics);
    SelectObject(dc.h, was);
  }
  LONG height = std::max<LONG>(metrics.tmHeight, 1);
  return static_cast<std::size_t>(std::max<LONG>(area.bottom - area.top, 0) / height) + 1;
}

}  // namespace edit

namespace button {

HWND create(HWND parent, int id, const std::wstring& caption) {
  return createChild(parent, id, WC_BUTTONW, WS_TABSTOP | BS_PUSHBUTTON, 0, caption);
}

HWND createGroupBox(HWND parent, int id, const std::wstring& caption) {
  return createChild(parent, id, WC_BUTTONW, BS_GROUPBOX, 0, caption);
}

}  // namespace button

namespace label {

HWND create(HWND parent, int id, const std::wstring& text, Layout layout) {
  DWORD style = SS_NOPREFIX;
  style |= layout == Layout::centred ? SS_CENTER : layout == Layout::wrapped ? SS_LEFT : SS_LEFTNOWORDWRAP;
  return createChild(parent, id, WC_STATICW, style, 0, text);
}

}  // namespace label

namespace listView {

HWND create(HWND parent, int id) {
  HWND list = createChild(parent, id, WC_LISTVIEWW, WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS,
                          WS_EX_CLIENTEDGE, L"");
  if (list) SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  return list;
}

void addColumn(HWND list, int index, const std::wstring& title, int width) {
  std::wstring heading = title;
  LVCOLUMNW column{};
  column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
  column.pszText = heading.data();
  column.cx = width;
  column.iSubItem = index;
  SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column));
}

void setColumnWidth(HWND list, int index, int width) {
  SendMessageW(list, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(index), width);
}

// A list on screen has its scroll bars drawn at once by Wine when its row count changes, about
// 8 ms a list, and drawn again when it is painted; hidden meanwhile, it takes the count for
// nothing, and the paint that follows shows the same. A list the focus is in is left on screen:
// hiding it would move the focus.
void setRowCount(HWND list, std::size_t rows) {
  HWND focus = GetFocus();
  bool hide = (GetWindowLongW(list, GWL_STYLE) & WS_VISIBLE) && focus != list && !IsChild(list, focus);
  if (hide) ShowWindow(list, SW_HIDE);
  SendMessageW(list, LVM_SETITEMCOUNT, rows, 0);
  if (hide) ShowWindow(list, SW_SHOWNA);
}

LVITEMW* cellAskedFor(const NMHDR& notification) {
  if (notification.code != LVN_GETDISPINFOW) return nullptr;
  // The notification is the header of the NMLVDISPINFOW the list hands over for its owner to fill.
  LVITEMW& item = reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(&notification))->item;
  if (!(item.mask & LVIF_TEXT) || !item.pszText || item.cchTextMax <= 0 || item.iItem < 0 || item.iSubItem < 0)
    return nullptr;
  return &item;
}

void answerCell(LVITEMW& cell, const std::wstring& text) {
  std::size_t n = std::min(text.size(), static_cast<std::size_t>(cell.cchTextMax) - 1);
  std::copy_n(text.data(), n, cell.pszText);
  cell.pszText[n] = L'\0';
}

}  // namespace listView

namespace link {

HWND create(HWND parent, int id, const std::wstring& caption) {
  // Focused, Enter opens it.
  HWND link = createChild(parent, id, WC_LINK, WS_TABSTOP | LWS_TRANSPARENT, 0, L"<a>" + caption + L"</a>");
  if (!link) return nullptr;
  LITEM item{};
  item.mask = LIF_ITEMINDEX | LIF_STATE;
  item.iLink = 0;
  item.state = LIS_ENABLED | LIS_DEFAULTCOLORS;
  item.stateMask = LIS_ENABLED | LIS_DEFAULTCOLORS;
  SendMessageW(link, LM_SETITEM, 0, reinterpret_cast<LPARAM>(&item));
  return link;
}

}  // namespace link

}  // namespace app::win
