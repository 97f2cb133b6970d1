// What a drop of files or folders on the main window names to build, and what the program was
// started with: a folder dropped on its icon, or sent to it with "发送到", which it builds as if
// dropped on the window.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <optional>
#include <string>
#include <vector>

namespace app {

// The paths a drop hands over, in the order the source gave them.
std::vector<std::wstring> droppedItems(HDROP drop);

// The first dropped folder, else the folder of the first dropped file, which is only built once
// the user agrees: every file there would become a row. A first path that is not there at all is
// taken for a folder, whose build says it cannot be found. `dropped` holds at least one path.
struct DropTarget {
  std::wstring folder;
  bool ofAFile;
};
DropTarget folderToBuild(const std::vector<std::wstring>& dropped);

// The one path of a command line after the program's own name, made whole (relative to the
// current folder); or, for several, why nothing is built (GBK). Nothing when there is no
// argument: the program then just starts. There are no options.
struct StartItem {
  std::wstring path;
  const char* refusal = nullptr;
};
std::optional<StartItem> startItem(const wchar_t* commandLine);

// `path` in the form the shell hands a drop over in (WM_DROPFILES): what the window does with a
// drop, it then does with this path too. The receiver's DragFinish frees it. nullptr: no memory.
HDROP dropOf(const std::wstring& path);

}  // namespace app
