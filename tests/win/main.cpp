// The Win32 tests' main: GoogleTest's, with a witness of every failure. A test that fails on a CI
// machine leaves a picture of the screen beside the tests (screenshots\<test>.bmp, the first
// failure of the test), and the log says where it is, what the screen showed and which wait ran
// out: the failure can be seen, not guessed.
#include <windows.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "tests/win/driver.h"

namespace {

// The whole screen as a 24-bit bottom-up BMP file; false when it cannot be taken or written.
bool saveScreen(const std::wstring& path) {
  int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
  int width = GetSystemMetrics(SM_CXVIRTUALSCREEN), height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  if (width <= 0 || height <= 0) return false;
  HDC screen = GetDC(nullptr);
  if (!screen) return false;
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  bool taken = false;
  if (memory && bitmap) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    taken = BitBlt(memory, 0, 0, width, height, screen, left, top, SRCCOPY | CAPTUREBLT) != FALSE;
    GdiFlush();
    SelectObject(memory, old);
  }
  bool written = false;
  if (taken) {
    DWORD stride = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
    DWORD imageSize = stride * static_cast<DWORD>(height);
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;  // "BM"
    file.bfOffBits = sizeof file + sizeof info.bmiHeader;
    file.bfSize = file.bfOffBits + imageSize;
    info.bmiHeader.biSizeImage = imageSize;
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      DWORD n = 0;
      written = WriteFile(h, &file, sizeof file, &n, nullptr) && n == sizeof file &&
                WriteFile(h, &info.bmiHeader, sizeof info.bmiHeader, &n, nullptr) && n == sizeof info.bmiHeader &&
                WriteFile(h, bits, imageSize, &n, nullptr) && n == imageSize;
      CloseHandle(h);
      if (!written) DeleteFileW(path.c_str());
    }
  }
  if (bitmap) DeleteObject(bitmap);
  if (memory) DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return written;
}

// A path as the reader of the log finds it: under Wine, drive Z: is the host's root.
std::wstring hostPath(std::wstring path) {
  if (path.size() > 2 && (path[0] == L'Z' || path[0] == L'z') && path[1] == L':') {
    path.erase(0, 2);
    for (wchar_t& c : path)
      if (c == L'\\') c = L'/';
  }
  return path;
}

// A test's full name as a file name (parameterised names hold '/'), with the other prefix it runs
// in, if any: the same test runs at another DPI or code page too.
std::wstring fileNameOf(const testing::TestInfo& test) {
  std::string name = std::string(test.test_suite_name()) + "." + test.name();
  for (const char* variable : {"PRICELIST_WINE_DPI", "PRICELIST_WINE_LOCALE"})
    if (const char* value = getenv(variable); value && *value) name += std::string("-") + value;
  std::wstring file;
  for (char c : name) file += (isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-') ? wchar_t(c) : L'_';
  return file;
}

class FailureWitness : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override {
    shotTaken_ = false;
    driver::lastMissedWait().clear();
  }

  // Called after GoogleTest has printed the failure: what follows belongs to it.
  void OnTestPartResult(const testing::TestPartResult& result) override {
    if (!result.failed()) return;
    std::wstring report = L"  what the screen showed at this failure:\n  " + driver::screenReport() + L"\n";
    if (!driver::lastMissedWait().empty())
      report += L"  the last wait that ran out: " + std::exchange(driver::lastMissedWait(), std::wstring()) + L"\n";
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    if (test && !shotTaken_) {
      shotTaken_ = true;
      std::wstring folder = driver::exeFolder() + L"screenshots";
      CreateDirectoryW(folder.c_str(), nullptr);
      std::wstring path = folder + L"\\" + fileNameOf(*test) + L".bmp";
      report += saveScreen(path) ? L"  a picture of the screen: " + hostPath(path) + L"\n"
                                 : L"  no picture of the screen could be taken (" + hostPath(path) + L")\n";
    }
    std::string bytes = driver::utf8(report);
    fflush(stdout);
    fwrite(bytes.data(), 1, bytes.size(), stdout);
    fflush(stdout);
  }

  bool shotTaken_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new FailureWitness);
  return RUN_ALL_TESTS();
}
