// The few Win32 calls of the careful write whose failures the program tells apart, called through
// one table that is handed to the code that calls them, as fmt calls the system: a test hands
// over a table with a call of its own in a row and so makes that step fail with the error code it
// chooses (or stops the process there), on a real folder. The program uses the system's calls.
#pragma once

#include <windows.h>

namespace app::win {

struct FileCalls {
  decltype(&::CreateFileW) createFile = ::CreateFileW;
  decltype(&::WriteFile) writeFile = ::WriteFile;
  decltype(&::FlushFileBuffers) flushFileBuffers = ::FlushFileBuffers;
  decltype(&::ReplaceFileW) replaceFile = ::ReplaceFileW;
  decltype(&::MoveFileExW) moveFile = ::MoveFileExW;
  decltype(&::DeleteFileW) deleteFile = ::DeleteFileW;
};

}  // namespace app::win
