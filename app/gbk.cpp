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

void appendGbk(std::string& gbk, std::wstring_view wide, bool* lossless) {
  if (lossless) *lossless = true;
  if (wide.empty()) return;
  BOOL usedDefault = FALSE;
  BOOL* used = lossless ? &usedDefault : nullptr;
  DWORD flags = lossless ? WC_NO_BEST_FIT_CHARS : 0;
  // No GBK character takes more than two bytes a unit: the text is made in one call, into room
  // made for it, instead of a call for its length first. Under Wine a call costs a file's name
  // more than its characters do.
  std::size_t at = gbk.size();
  gbk.resize(at + 2 * wide.size());
  int made = WideCharToMultiByte(gbkCodePage, flags, wide.data(), static_cast<int>(wide.size()), gbk.data() + at,
                                 static_cast<int>(2 * wide.size()), nullptr, used);
  if (made <= 0) {
    int n = WideCharToMultiByte(gbkCodePage, flags, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, used);
    gbk.resize(at + static_cast<std::size_t>(std::max(n, 0)));
    made = WideCharToMultiByte(gbkCodePage, flags, wide.data(), static_cast<int>(wide.size()), gbk.data() + at, n,
                               nullptr, used);
  }
  gbk.resize(at + static_cast<std::size_t>(std::max(made, 0)));
  if (lossless) *lossless = !usedDefault;
}

std::string toGbk(std::wstring_view wide, bool* lossless) {
  std::string gbk;
  appendGbk(gbk, wide, lossless);
  return gbk;
}

}  // namespace app
