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
  h_ = CreateFontIndirectW(&lf);
}

Font::~Font() {
  if (h_) DeleteObject(h_);
}

Font::Font(Font&& other) noexcept : h_(std::exchange(other.h_, nullptr)) {}

Font& Font::operator=(Font&& other) noexcept {
  if (this != &other) {
    if (h_) DeleteObject(h_);
    h_ = std::exchange(other.h_, nullptr);
  }
  return *this;
}

void setFont(HWND h, const Font& font) { SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE); }

namespace edit {

void takeAnyLength(HWND box) { SendMessageW(box, EM_SETLIMITTEXT, 0, 0); }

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

}  // namespace edit

namespace listView {

void selectFullRows(HWND list) {
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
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

void setRowCount(HWND list, std::size_t rows) { SendMessageW(list, LVM_SETITEMCOUNT, rows, 0); }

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

std::wstring markup(const std::wstring& caption) { return L"<a>" + caption + L"</a>"; }

void useParentColours(HWND link) {
  LITEM item{};
  item.mask = LIF_ITEMINDEX | LIF_STATE;
  item.iLink = 0;
  item.state = LIS_ENABLED | LIS_DEFAULTCOLORS;
  item.stateMask = LIS_ENABLED | LIS_DEFAULTCOLORS;
  SendMessageW(link, LM_SETITEM, 0, reinterpret_cast<LPARAM>(&item));
}

}  // namespace link

}  // namespace app::win
