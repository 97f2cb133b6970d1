// The platform seam on Win32: the real file system, dialogs, shell and clipboard.
#pragma once

#include <windows.h>

#include <functional>

#include "pricelist/platform.h"

namespace app {

class Win32Platform : public pricelist::Platform {
 public:
  // Dialogs are owned by `owner`; `beforeModal` brings the window up to date before one opens.
  void setOwner(HWND owner, std::function<void()> beforeModal);

  std::vector<std::u16string> listFiles(const pricelist::Text& pattern, unsigned attributeFilter) override;
  pricelist::Text toGbk(std::u16string_view name, bool& lossless) override;
  // A folder whose path GBK cannot spell counts as no choice: no GBK text would name it.
  std::optional<pricelist::Text> pickFolder(const pricelist::Text& title) override;
  bool folderExists(const pricelist::Text& path) override;
  // A file that is there but cannot be read (held open without sharing, no rights) gives the
  // empty text, not nothing: it exists, so the caller must not take the place for free, and its
  // content is unknown, so it cannot pass for a page the program wrote.
  std::optional<pricelist::Text> readFile(const pricelist::Text& path) override;
  // Writes a temporary file beside the target and swaps it in, so the earlier page is either
  // replaced whole or left as it was; no temporary file stays behind. A read-only page is refused.
  pricelist::WriteFailure writeFile(const pricelist::Text& path, const pricelist::Text& bytes) override;
  void message(const pricelist::Text& text) override;
  bool ask(const pricelist::Text& text) override;
  void openFolder(const pricelist::Text& path) override;  // existing folders only
  void setClipboard(const pricelist::Text& text) override;

 private:
  void prepareModal();

  HWND owner_ = nullptr;
  std::function<void()> beforeModal_;
};

}  // namespace app
