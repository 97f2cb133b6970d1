// What the helpers that hold something for a test share: they say "ready" once they hold it (or
// "failed CODE" when they could not take it), and hold it until the test closes their input.
#pragma once

#include <windows.h>

#include <cstdio>

// Says that the thing is held, and returns once the input is closed (the test is done with it).
inline void readyUntilInputCloses() {
  std::printf("ready\n");
  std::fflush(stdout);
  char c;
  DWORD got = 0;
  while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &c, 1, &got, nullptr) && got > 0) {
  }
}

// Says why the thing could not be taken; the exit code of a helper that did not start holding.
inline int failedToTake() {
  std::printf("failed %lu\n", GetLastError());
  return 1;
}
