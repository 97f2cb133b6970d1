// The ground every other Win32 test stands on: a Chinese system (code page 936), window texts
// that keep their Chinese, fonts that draw it, and Chinese file names that reach the disk intact.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The suites run on a Chinese system; the window and end-to-end ones once more on a Western one
// (PRICELIST_WINE_LOCALE=en_US, code page 1252), where the program must look and write the same.
TEST(Smoke, SystemCodePageIsTheLocales) {
  const char* locale = std::getenv("PRICELIST_WINE_LOCALE");
  if (locale && std::strcmp(locale, "en_US") == 0) {
    EXPECT_EQ(GetACP(), 1252u);
    return;
  }
  EXPECT_EQ(GetACP(), 936u);
  // The compiler's narrow literals are GBK too, so they and the A functions agree.
  char gbk[16] = {};
  ASSERT_GT(WideCharToMultiByte(CP_ACP, 0, L"报价单", -1, gbk, sizeof gbk, nullptr, nullptr), 0);
  EXPECT_STREQ(gbk, "报价单");
}

TEST(Smoke, ChineseWindowTextRoundTrips) {
  HWND label = CreateWindowExW(0, L"STATIC", L"选择图片文件夹", WS_POPUP, 0, 0, 200, 30, nullptr,
                               nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(label, nullptr);
  wchar_t wide[64] = {};
  GetWindowTextW(label, wide, 64);
  EXPECT_STREQ(wide, L"选择图片文件夹");
  char narrow[64] = {};
  GetWindowTextA(label, narrow, sizeof narrow);
  EXPECT_STREQ(narrow, "选择图片文件夹");
  DestroyWindow(label);
}

// Draws one character in black on white and returns the pixels.
std::vector<DWORD> draw(HFONT font, const wchar_t* character) {
  constexpr int size = 48;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = size;
  info.bmiHeader.biHeight = -size;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  std::vector<DWORD> pixels;
  if (!bitmap) {
    DeleteDC(dc);
    return pixels;
  }
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  HGDIOBJ oldFont = SelectObject(dc, font);
  RECT all = {0, 0, size, size};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkMode(dc, TRANSPARENT);
  DrawTextW(dc, character, -1, &all, DT_NOPREFIX | DT_SINGLELINE);
  GdiFlush();
  pixels.assign(static_cast<DWORD*>(bits), static_cast<DWORD*>(bits) + size * size);
  SelectObject(dc, oldFont);
  SelectObject(dc, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return pixels;
}

bool hasInk(const std::vector<DWORD>& pixels) {
  for (DWORD p : pixels) {
    if ((p & 0xFFFFFF) != 0xFFFFFF) return true;
  }
  return false;
}

HFONT fontNamed(const wchar_t* face, BYTE charset) {
  LOGFONTW lf = {};
  lf.lfHeight = -24;
  lf.lfCharSet = charset;
  wcsncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirectW(&lf);
}

// A font without Chinese draws every character as the same box: two different characters that
// come out different show real glyphs.
TEST(Smoke, DialogFontsDrawChinese) {
  NONCLIENTMETRICSW metrics = {};
  metrics.cbSize = sizeof metrics;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
  metrics.lfMessageFont.lfHeight = -24;

  struct Case {
    const char* what;
    HFONT font;
  } cases[] = {
      {"message box font", CreateFontIndirectW(&metrics.lfMessageFont)},
      {"MS Shell Dlg", fontNamed(L"MS Shell Dlg", DEFAULT_CHARSET)},
      {"MS Shell Dlg 2", fontNamed(L"MS Shell Dlg 2", DEFAULT_CHARSET)},
      {"宋体, GB2312", fontNamed(L"宋体", GB2312_CHARSET)},
      {"SimSun", fontNamed(L"SimSun", DEFAULT_CHARSET)},
      {"no face, GB2312", fontNamed(L"", GB2312_CHARSET)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(c.font, nullptr);
    std::vector<DWORD> one = draw(c.font, L"报");
    std::vector<DWORD> other = draw(c.font, L"价");
    EXPECT_TRUE(hasInk(one));
    EXPECT_NE(one, other);
    DeleteObject(c.font);
  }
}

TEST(Smoke, ChineseFileNameReachesTheDisk) {
  wchar_t dir[MAX_PATH] = {};
  ASSERT_GT(GetTempPathW(MAX_PATH, dir), 0u);
  std::wstring path = std::wstring(dir) + L"报价单-smoke.html";
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);

  WIN32_FIND_DATAW found = {};
  HANDLE search = FindFirstFileW(path.c_str(), &found);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  FindClose(search);
  EXPECT_STREQ(found.cFileName, L"报价单-smoke.html");

  // Under Wine the name on the Unix side must be the UTF-8 spelling, not an escaped mangle.
  using UnixName = char*(CDECL*)(LPCWSTR);
  auto unixName = reinterpret_cast<UnixName>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (unixName) {
    char* name = unixName(path.c_str());
    ASSERT_NE(name, nullptr);
    const char* expected = reinterpret_cast<const char*>(u8"/报价单-smoke.html");
    size_t n = std::strlen(name), e = std::strlen(expected);
    EXPECT_TRUE(n >= e && std::strcmp(name + n - e, expected) == 0) << name;
    HeapFree(GetProcessHeap(), 0, name);
  }
  EXPECT_TRUE(DeleteFileW(path.c_str()));
}

}  // namespace
