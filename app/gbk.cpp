#include "app/gbk.h"

#include <windows.h>

#include <algorithm>

namespace app {

constexpr UINT gbkCodePage = 936;

namespace {

std::wstring widened(std::string_view bytes, UINT codePage) {
  if (bytes.empty()) return {};
  int n = MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), n);
  return wide;
}

}  // namespace

std::wstring toWide(std::string_view gbk) { return widened(gbk, gbkCodePage); }

std::wstring fromGb18030(std::string_view bytes) {
  // A system without code page 54936 still reads the GBK that GB18030 holds.
  std::wstring wide = widened(bytes, 54936);
  return wide.empty() ? toWide(bytes) : wide;
}

std::string toGbk(std::wstring_view wide, bool* lossless) {
  if (lossless) *lossless = true;
  if (wide.empty()) return {};
  BOOL usedDefault = FALSE;
  BOOL* used = lossless ? &usedDefault : nullptr;
  DWORD flags = lossless ? WC_NO_BEST_FIT_CHARS : 0;
  // A file's name, which no GBK character makes longer than two bytes a unit, is made in one call
  // instead of two: under Wine the call costs a short name more than its characters do.
  char brief[512];
  if (wide.size() <= sizeof brief / 2) {
    int made = WideCharToMultiByte(gbkCodePage, flags, wide.data(), static_cast<int>(wide.size()), brief, sizeof brief,
                                   nullptr, used);
    if (lossless) *lossless = !usedDefault;
    return std::string(brief, static_cast<size_t>(std::max(made, 0)));
  }
  int n = WideCharToMultiByte(gbkCodePage, flags, wide.data(), static_cast<int>(wide.size()), nullptr,
                              0, nullptr, used);
  std::string gbk(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(gbkCodePage, flags, wide.data(), static_cast<int>(wide.size()), gbk.data(), n,
                      nullptr, used);
  if (lossless) *lossless = !usedDefault;
  return gbk;
}

}  // namespace app
