// What a modal dialog of the program asks of the window that owns it. Every dialog, whoever opens
// it (the platform for a step's message, question or folder choice, the window for what it says
// itself), opens inside a Modal: what must happen around a dialog is then done in one place, and a
// new dialog cannot leave it out.
#pragma once

#include <windows.h>

#include <string_view>

#include "pricelist/worksheet.h"

namespace app {

class DialogOwner {
 public:
  virtual HWND window() const = 0;
  // Before a dialog opens: behind it the user sees the state the step has reached, and the
  // control with the focus is noted (the dialog disables the window, which takes the focus).
  virtual void beforeModal() = 0;
  // Once it has gone: the focus back to that control.
  virtual void afterModal() = 0;
  // The keyboard focus into the field's box, now or when the window is active again.
  virtual void focusField(pricelist::Field f) = 0;

 protected:
  ~DialogOwner() = default;
};

class Modal {
 public:
  explicit Modal(DialogOwner* owner) : owner_(owner) {
    if (owner_) owner_->beforeModal();
  }
  ~Modal() {
    if (owner_) owner_->afterModal();
  }
  Modal(const Modal&) = delete;
  Modal& operator=(const Modal&) = delete;

  // The dialog's owner window; nullptr: none.
  HWND owner() const { return owner_ ? owner_->window() : nullptr; }

 private:
  DialogOwner* owner_;
};

// The title of every box of the program: without one of its own a box is titled "错误" (error),
// which none of them is.
inline constexpr const wchar_t* boxTitle = L"提示";

// A box of the program's own, inside `modal`: the GBK text, titled boxTitle, no icon; `buttons`:
// MB_OK or MB_YESNO. What the user pressed.
int messageBox(const Modal& modal, std::string_view gbkText, UINT buttons);

}  // namespace app
