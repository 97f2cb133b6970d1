// The platform seam on Win32: the real file system, dialogs, shell and clipboard.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "app/careful_write.h"
#include "app/modal.h"
#include "app/win/calls.h"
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
  void appendGbk(pricelist::Text& gbk, std::u16string_view name, bool& lossless) override;
  std::u16string fromGbk(std::string_view bytes) override;
  std::u16string fromGb18030(std::string_view bytes) override;
  // The choice as fromSystemPath gives it; nothing when cancelled.
  std::optional<pricelist::Text> pickFolder(const pricelist::Text& title, const pricelist::Text& startFolder) override;
  bool folderExists(const pricelist::Text& path) override;
  pricelist::FileContent readFile(const pricelist::Text& path) override;
  bool isAsRead(const pricelist::Text& path, const pricelist::FileContent& read) override;
  // Each file opened with every sharing allowed, by a few threads at once when there are many;
  // a file whose content lies in the cloud (OneDrive's files on demand, offline files), which
  // the first read would fetch whole, is not opened.
  void readPieces(const pricelist::Text& folder, const std::vector<pricelist::PieceOfFile>& pieces,
                  const std::function<void(std::size_t, std::string_view)>& take) override;
  // The careful write (app/careful_write.h).
  pricelist::Written writeFile(const pricelist::Text& path, const pricelist::Text& bytes,
                               const pricelist::FileContent& read) override;
  void focus(pricelist::Field f) override;
  // Written under a temporary name, then given its own; a file already there is never touched.
  pricelist::Created createFile(const pricelist::Text& path, const pricelist::Text& bytes) override;
  pricelist::Created renameFile(const pricelist::Text& from, const pricelist::Text& to) override;
  void discardDisplaced(const pricelist::Text& path) override;
  void discardFolder(const pricelist::Text& path) override;
  // A folder that is a link, a junction or another reparse point is not used: a copy kept there
  // would lie elsewhere.
  pricelist::FolderMade makeFolder(const pricelist::Text& path) override;
  pricelist::LocalTime localTime() override;
  void pause(unsigned milliseconds) override;
  void message(const pricelist::Text& text) override;
  bool ask(const pricelist::Text& text) override;
  bool askOkCancel(const pricelist::Text& text) override;
  // Yes the default button; Esc and the close box give Cancel.
  pricelist::Answer askYesNoCancel(const pricelist::Text& text) override;
  // Existing folders only. The shell takes no \\?\ path, and Wine's shell no path as long as
  // MAX_PATH: a longer one goes as an item list, or else by its short name.
  bool openFolder(const pricelist::Text& path) override;
  // Another program may hold the clipboard open for a moment (clipboard viewers and managers do
  // after every change, remote-desktop tools too): it is asked again for up to half a second.
  bool setClipboard(const pricelist::Text& text) override;

  // The Win32 calls of the careful write of the page, and of the copies of earlier pages: the
  // system's, unless a test hands over its own.
  win::FileCalls pageCalls, copyCalls;

 private:
  std::wstring spelledOut(const pricelist::Text& path) const;  // with remembered paths put back

  HWND ownerWindow() const { return owner_ ? owner_->window() : nullptr; }

  DialogOwner* owner_ = nullptr;
  std::map<pricelist::Text, std::wstring> spelled_;  // lossy GBK text -> the path it stands for
  std::wstring readAlone_;  // the file last read, when neither it nor anything beside it was there
  // What the latest listing saw at the page of its folder and beside it, for the reading of the
  // page that follows it (once): a look of its own would read through the whole folder again.
  // `leftovers`: what Wine's replace left there of a killed build, which the write of the page
  // clears away once the page is in place.
  struct ListedPage {
    std::wstring path;
    Beside beside;
    std::vector<std::wstring> leftovers;
  };
  std::wstring leftoversOf_;  // the page the reading last read, and what it found left of a
  std::vector<std::wstring> leftovers_;  // killed build there
  std::optional<ListedPage> listedPage_;
};

}  // namespace app
