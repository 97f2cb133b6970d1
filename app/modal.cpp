#include "app/modal.h"

#include "app/gbk.h"

namespace app {

int messageBox(const Modal& modal, std::string_view gbkText, UINT buttons) {
  return MessageBoxW(modal.owner(), toWide(gbkText).c_str(), boxTitle, buttons);
}

}  // namespace app
