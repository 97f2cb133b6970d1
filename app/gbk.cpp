#include "app/gbk.h"

#include <windows.h>

namespace app {

constexpr UINT gbkCodePage = 936;

std::wstring toWide(std::string_view gbk) {
  if (gbk.empty()) return {};
  int n = MultiByteToWideChar(gbkCodePage, 0, gbk.data(), static_cast<int>(gbk.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(gbkCodePage, 0, gbk.data(), static_cast<int>(gbk.size()), wide.data(), n);
  return wide;
}

std::string toGbk(std::wstring_view wide, bool* lossless) {
  if (lossless) *lossless = true;
  if (wide.empty()) return {};
  BOOL usedDefault = FALSE;
  BOOL* used = lossless ? &usedDefault : nullptr;
  DWORD flags = lossless ? WC_NO_BEST_FIT_CHARS : 0;
  int n = WideCharToMultiByte(gbkCodePage, flags, wide.data(), static_cast<int>(wide.size()), nullptr,
                              0, nullptr, used);
  std::string gbk(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(gbkCodePage, flags, wide.data(), static_cast<int>(wide.size()), gbk.data(), n,
                      nullptr, used);
  if (lossless) *lossless = !usedDefault;
  return gbk;
}

}  // namespace app
