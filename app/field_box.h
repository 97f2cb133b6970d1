// The edit box that shows one field of the work sheet: whether it is behind the sheet, and a big
// text that goes into it in pieces while the window handles input between them.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace app {

class FieldBox {
 public:
  FieldBox() = default;
  FieldBox(const FieldBox&) = delete;
  FieldBox& operator=(const FieldBox&) = delete;

  // The box this shows into, for as long as the box lives; this must not move meanwhile.
  void attach(HWND box);
  HWND box() const { return box_; }

  // Behind the sheet: a box out of view waits until it comes into view (or takes the focus), so
  // a build does not lay out megabytes of text in a hidden box.
  void markStale() { stale_ = true; }
  bool stale() const { return stale_; }

  // Puts the GBK text into the box, no longer stale. A text longer than a piece goes in as its
  // first piece only; then true: the owner calls fillPiece() from a timer until filling() is false.
  bool show(std::string_view gbk);
  bool filling() const { return done_ < text_.size() || restDone_ < rest_.size(); }
  void fillPiece();
  // Whatever changed the box while it was filling, the rest of its text belongs at its end: a
  // partial box is never taken for the whole.
  void finishAtEnd();

  // While the program itself puts text into the box: the box's EN_CHANGE is then no edit.
  bool writing() const { return writing_; }

 private:
  // A box still being filled takes the user's input all the same: the rest of its text goes in
  // first, so the box is whole when the input reaches it, and an edit never makes a part of the
  // text the whole field.
  static LRESULT CALLBACK wholeBeforeInput(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR self);
  void fillTo(std::size_t end);
  void insert(std::size_t at, std::size_t end);
  void stopFilling();
  const std::wstring& whole();  // the whole text in characters, the rest made characters now

  HWND box_ = nullptr;
  bool stale_ = false;
  bool writing_ = false;
  std::wstring text_;     // the text on its way into the box, as far as it is made characters
  std::size_t done_ = 0;  // characters of it already in the box
  std::string rest_;      // the GBK text after that, when it is long
  std::size_t restDone_ = 0;  // bytes of it made characters, at the end of a line
};

}  // namespace app
