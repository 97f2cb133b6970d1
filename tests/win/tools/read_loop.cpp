// A program that reads the page over and over while builds run, as a preview or a scanner does:
// open, read, close, a moment's pause, again.
//   read_loop PATH SHARE     SHARE: any of r, w, d (read, write, delete sharing), or "none"
// Prints "ready" once it has begun; when its input closes, every different content it read, each
// as its length in decimal, a line feed and the bytes, then "end".
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <set>
#include <string>
#include <thread>

#include "tests/win/tools/hold.h"
#include "tests/win/tools/share_mode.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return 2;
  DWORD share = shareMode(argv[2]);
  _setmode(_fileno(stdout), _O_BINARY);  // the pages' bytes as they are
  std::atomic<bool> done{false};
  std::set<std::string> seen;
  std::thread reader([&] {
    while (!done) {
      HANDLE h = CreateFileW(argv[1], GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr);
      if (h == INVALID_HANDLE_VALUE) continue;
      std::string bytes;
      char chunk[4096];
      DWORD got = 0;
      while (ReadFile(h, chunk, sizeof chunk, &got, nullptr) && got > 0) bytes.append(chunk, got);
      CloseHandle(h);
      seen.insert(bytes);
      Sleep(2);
    }
  });
  readyUntilInputCloses();
  done = true;
  reader.join();
  for (const std::string& bytes : seen) {
    std::string length = std::to_string(bytes.size()) + "\n";
    std::fwrite(length.data(), 1, length.size(), stdout);
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  }
  std::printf("end\n");
  return 0;
}
