// The few Win32 calls of the careful write whose failures the program tells apart, called through
// one table, as fmt calls the system: a test puts a call of its own in a row and so makes that
// step fail with the error code it chooses, on a real folder. The program never changes a row.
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

inline FileCalls calls;

}  // namespace app::win
