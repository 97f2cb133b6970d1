// The platform seam on Win32: the real file system, dialogs, shell and clipboard.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <string>

#include "app/modal.h"
#include "pricelist/platform.h"

namespace app {

class Win32Platform : public pricelist::Platform {
 public:
  // The window that owns the dialogs and the shell's windows, and takes the focus into a field;
  // nullptr: none. It must outlive the platform's use of it.
  void setOwner(DialogOwner* owner) { owner_ = owner; }

  // The program's GBK text for a path the system handed over: a folder dropped on the window, or
  // the folder dialog's choice. GBK lacks some characters a path may hold (emoji, Hangul); each
  // comes out as '?', which can never be part of a Windows path, so the text names this one path
  // and no other. The platform remembers the path each such text stands for, and every GBK path
  // handed back to it later (a listing's pattern, a page's path, a folder to open) that begins
  // with the text reaches the real folder. The latest of several paths spelled alike wins.
  pricelist::Text fromSystemPath(const std::wstring& path);
  // The path a GBK path of the program names, made whole (GetFullPathNameW: a doubled backslash
  // counts as one, a relative path starts in the current folder) and in its \\?\ form, or
  // \\?\UNC\server\share for a server's share, which the file calls take at any length.
  std::wstring systemPath(const pricelist::Text& path) const;

  std::vector<std::u16string> listFiles(const pricelist::Text& pattern, unsigned attributeFilter) override;
  pricelist::Text toGbk(std::u16string_view name, bool& lossless) override;
  // The choice as fromSystemPath gives it; nothing when cancelled.
  std::optional<pricelist::Text> pickFolder(const pricelist::Text& title, const pricelist::Text& startFolder) override;
  bool folderExists(const pricelist::Text& path) override;
  // A file that is there but cannot be read (held open without sharing, no rights) gives the
  // empty text, not nothing: it exists, so the caller must not take the place for free, and its
  // content is unknown, so it cannot pass for a page the program wrote.
  std::optional<pricelist::Text> readFile(const pricelist::Text& path) override;
  // Writes a temporary file beside the target and swaps it in, so the earlier page is either
  // replaced whole or left as it was; no temporary file stays behind. A read-only page is refused.
  pricelist::WriteFailure writeFile(const pricelist::Text& path, const pricelist::Text& bytes) override;
  void focus(pricelist::Field f) override;
  void message(const pricelist::Text& text) override;
  bool ask(const pricelist::Text& text) override;
  // Existing folders only. The shell takes no \\?\ path, and Wine's shell no path as long as
  // MAX_PATH: a longer one goes as an item list, or else by its short name.
  void openFolder(const pricelist::Text& path) override;
  void setClipboard(const pricelist::Text& text) override;

 private:
  std::wstring spelledOut(const pricelist::Text& path) const;  // with remembered paths put back

  HWND ownerWindow() const { return owner_ ? owner_->window() : nullptr; }

  DialogOwner* owner_ = nullptr;
  std::map<pricelist::Text, std::wstring> spelled_;  // lossy GBK text -> the path it stands for
};

}  // namespace app
