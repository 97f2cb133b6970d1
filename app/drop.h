// What a drop of files or folders on the main window names to build.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

namespace app {

// The paths a drop hands over, in the order the source gave them.
std::vector<std::wstring> droppedItems(HDROP drop);

// The first dropped folder, else the folder of the first dropped file, which is only built once
// the user agrees: every file there would become a row. `dropped` holds at least one path.
struct DropTarget {
  std::wstring folder;
  bool ofAFile;
};
DropTarget folderToBuild(const std::vector<std::wstring>& dropped);

}  // namespace app
