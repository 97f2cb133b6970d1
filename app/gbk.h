// Conversions between the program's GBK texts and Win32's UTF-16, always with code page 936
// (never CP_ACP, which differs from one Windows locale to the next).
#pragma once

#include <string>
#include <string_view>

namespace app {

std::wstring toWide(std::string_view gbk);
// GB18030 bytes, as a page may come in.
std::wstring fromGb18030(std::string_view bytes);
// `lossless`, when given, is set false if GBK lacks a character of the text.
std::string toGbk(std::wstring_view wide, bool* lossless = nullptr);
void appendGbk(std::string& gbk, std::wstring_view wide, bool* lossless = nullptr);  // the same, onto `gbk`

}  // namespace app
