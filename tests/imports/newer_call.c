/* A program that calls a function of Windows 10 1607 directly: the import check must refuse it. */
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command, int show) {
  (void)instance, (void)previous, (void)command, (void)show;
  return (int)GetDpiForWindow(GetDesktopWindow());
}
