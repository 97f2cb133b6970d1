#include "app/field_box.h"

#include <commctrl.h>

#include <utility>

#include "app/gbk.h"
#include "app/win/controls.h"

namespace app {
namespace {

// A text longer than this goes into its box in pieces of about this size, between which the
// window handles input: an edit box lays out every line it is given, which under Wine takes
// about 40 microseconds a line, wrapped or not, seconds for the page of a large folder.
constexpr std::size_t pieceLength = 16384;

// The next piece from `from`: at least pieceLength characters, up to the end of a line, so that
// no line is laid out twice. Of a GBK text, at least pieceLength bytes: a line feed is a
// character of its own in GBK, so each piece is made of whole characters.
template <class String>
std::size_t pieceEnd(const String& text, std::size_t from) {
  if (text.size() - from <= pieceLength) return text.size();
  std::size_t lineEnd = text.find('\n', from + pieceLength);
  return lineEnd == String::npos ? text.size() : lineEnd + 1;
}

// The first piece: the lines the box shows, each of which takes at least one of its lines, so
// that the beginning is in view at once. Laying out a whole piece first would keep the window
// from painting, and the message that follows a build from showing, for tens of milliseconds a
// box; a box of short lines takes a piece of over a thousand of them.
template <class String>
std::size_t firstPieceEnd(const String& text, std::size_t lines, std::size_t limit) {
  std::size_t end = 0;
  for (; lines > 0 && end < text.size() && end < limit; --lines) {
    std::size_t lineEnd = text.find('\n', end);
    end = lineEnd == String::npos ? text.size() : lineEnd + 1;
  }
  return end;
}

// A GBK text of more bytes than this has more characters than a piece: no character takes more
// than two bytes.
constexpr std::size_t surelyInPieces = 2 * pieceLength;

// What the user does to a box's text or its selection: keys, characters (an IME's too), the
// clipboard, undo, a click or the context menu, and a selection or a replacement made from
// outside (an accessibility tool, a test) as well.
bool touchesText(UINT msg) {
  switch (msg) {
    case WM_KEYDOWN:
    case WM_CHAR:
    case WM_UNICHAR:
    case WM_SYSCHAR:  // Alt+Backspace undoes
    case WM_IME_STARTCOMPOSITION:
    case WM_IME_CHAR:
    case WM_PASTE:
    case WM_CUT:
    case WM_CLEAR:
    case WM_UNDO:
    case EM_UNDO:
    case EM_SETSEL:
    case EM_REPLACESEL:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_CONTEXTMENU:
      return true;
    default:
      return false;
  }
}

}  // namespace

void FieldBox::attach(HWND box) {
  box_ = box;
  SetWindowSubclass(box, wholeBeforeInput, 0, reinterpret_cast<DWORD_PTR>(this));
}

bool FieldBox::show(std::string_view gbk) {
  stale_ = false;
  bool was = std::exchange(writing_, true);
  stopFilling();
  if (gbk.size() <= surelyInPieces) {
    std::wstring text = toWide(gbk);
    if (text.size() <= pieceLength) {
      SetWindowTextW(box_, text.c_str());
    } else {
      text_ = std::move(text);
      done_ = firstPieceEnd(text_, win::edit::linesInView(box_), pieceLength);
      SetWindowTextW(box_, text_.substr(0, done_).c_str());
    }
  } else {
    // The first piece at once, so the box shows the beginning behind any box that follows. Only
    // the lines it may take are made characters now: a page's worth of GBK takes Wine about 8 ms,
    // and the rest waits for the pieces that take it.
    std::size_t lines = win::edit::linesInView(box_);
    std::size_t head = firstPieceEnd(gbk, lines, surelyInPieces);
    text_ = toWide(gbk.substr(0, head));
    done_ = firstPieceEnd(text_, lines, pieceLength);
    rest_.assign(gbk.substr(head));
    SetWindowTextW(box_, text_.substr(0, done_).c_str());
  }
  writing_ = was;
  return filling();
}

void FieldBox::fillPiece() {
  if (done_ == text_.size()) {
    std::size_t end = pieceEnd(rest_, restDone_);
    text_ += toWide(std::string_view(rest_).substr(restDone_, end - restDone_));
    restDone_ = end;
  }
  fillTo(pieceEnd(text_, done_));
}

const std::wstring& FieldBox::whole() {
  if (restDone_ < rest_.size()) {
    text_ += toWide(std::string_view(rest_).substr(restDone_));
    restDone_ = rest_.size();
  }
  return text_;
}

// The box gets its text up to `end`, the user's caret, selection and view staying where they are.
void FieldBox::fillTo(std::size_t end) {
  insert(done_, end);
  done_ = end;
  if (!filling()) stopFilling();
}

void FieldBox::finishAtEnd() {
  insert(static_cast<std::size_t>(GetWindowTextLengthW(box_)), whole().size());
  stopFilling();
}

// The text from done_ to `end` into the box at character `at`.
void FieldBox::insert(std::size_t at, std::size_t end) {
  bool was = std::exchange(writing_, true);
  win::edit::insertKeepingPlace(box_, at, text_.substr(done_, end - done_));
  writing_ = was;
}

void FieldBox::stopFilling() {
  std::wstring().swap(text_);  // a page's worth of memory
  std::string().swap(rest_);
  done_ = restDone_ = 0;
}

LRESULT CALLBACK FieldBox::wholeBeforeInput(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR self) {
  auto& box = *reinterpret_cast<FieldBox*>(self);
  // The program's own pieces select and replace too.
  if (touchesText(msg) && !box.writing_ && box.filling()) box.fillTo(box.whole().size());
  return DefSubclassProc(h, msg, wp, lp);
}

}  // namespace app
