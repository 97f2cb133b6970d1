// The core spells names in char16_t, Windows in wchar_t: the same UTF-16 on Windows.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace app::win {

inline std::wstring_view asWide(std::u16string_view s) { return {reinterpret_cast<const wchar_t*>(s.data()), s.size()}; }
inline std::u16string_view asU16(std::wstring_view s) { return {reinterpret_cast<const char16_t*>(s.data()), s.size()}; }

// INVALID_FILE_ATTRIBUTES where nothing of that name is there (or it cannot be reached).
inline DWORD attributesOf(const std::wstring& path) { return GetFileAttributesW(path.c_str()); }

}  // namespace app::win
