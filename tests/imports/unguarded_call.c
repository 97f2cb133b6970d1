/* A program that calls a function of Windows 8 that the SDK headers declare even at the Windows 7
   level, without a version guard: only the reviewed list can refuse it. */
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command, int show) {
  FILETIME now;
  (void)instance, (void)previous, (void)command, (void)show;
  GetSystemTimePreciseAsFileTime(&now);
  return (int)now.dwLowDateTime;
}
