// The main window's controls by the names the tests use: each control's name in the control
// table (app/controls.cpp), GBK, such as "编辑框3" or "按钮10".
#pragma once

#include <windows.h>

#include <optional>
#include <string_view>

#include "app/controls.h"

namespace driver {

inline std::optional<app::Control> controlNamed(std::string_view gbkName) {
  for (const app::ControlRow& row : app::controlRows())
    if (gbkName == row.name) return row.id;
  return std::nullopt;
}

// The control's child window in the main window.
inline HWND controlWindow(HWND mainWindow, app::Control c) { return GetDlgItem(mainWindow, app::controlId(c)); }

// nullptr when no control has that name.
inline HWND namedControl(HWND mainWindow, std::string_view gbkName) {
  std::optional<app::Control> c = controlNamed(gbkName);
  return c ? controlWindow(mainWindow, *c) : nullptr;
}

}  // namespace driver
