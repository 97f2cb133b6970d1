// The main window: shows the work sheet of a Program in the controls of app/controls.h and turns
// the controls' events into the Program's commands and work-sheet writes.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "app/controls.h"
#include "app/modal.h"
#include "app/resources.h"
#include "app/win/newer_api.h"
#include "pricelist/program.h"

namespace app {

struct MainWindowArgs {
  pricelist::Program* program = nullptr;  // must outlive the window
  HINSTANCE instance = nullptr;           // nullptr: this module
  // The program's one window ends the message loop when it closes; a test's window need not.
  bool quitOnClose = true;
  // How the window itself tells the user something (a step that failed, a dropped folder it
  // cannot use), GBK: a message box titled "提示" with OK only unless a test listens instead. Not
  // through the Program's platform, which may be what just failed.
  std::function<void(const std::string& gbkText)> say = nullptr;
  // The program's GBK text for a path the system gave (a dropped folder), when it has a way to
  // spell paths GBK lacks characters for; nullptr: such a path is refused.
  std::function<std::string(const std::wstring& path)> spellPath = nullptr;
  // The module that holds the pages the links open when the build names no address for them;
  // nullptr: `instance`.
  HMODULE resources = nullptr;
  // The functions of Windows versions after 7 the window may use; nullptr: those this Windows has.
  const win::NewerFunctions* newer = nullptr;
  // For the pictures of the list: the whole path of a GBK path of the program, and the shell's
  // open of a folder (false when it could not open it), as the platform has them; nullptr: the
  // path as GBK spells it, and no folder opened.
  std::function<std::wstring(const std::string& gbkPath)> systemPath = nullptr;
  std::function<bool(const std::string& gbkPath)> openFolder = nullptr;
};

// Creates the window with all its controls, not yet shown. nullptr on failure.
HWND createMainWindow(const MainWindowArgs& args);

// The window as the owner of the program's dialogs, for the platform (app/modal.h); it lives as
// long as the window. The window brings its controls up to date with the work sheet after every
// step an event starts, and before every dialog.
DialogOwner* dialogOwner(HWND mainWindow);

// The icon resource of the program (app.rc).
inline constexpr int iconResource = PRICELIST_ICON;

}  // namespace app
