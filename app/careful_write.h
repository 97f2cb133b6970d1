// The careful write: a file replaced whole or left exactly as it was, whoever else is at it.
#pragma once

#include <string>

#include "pricelist/platform.h"

namespace app {

// Writes `bytes` to a temporary copy beside `target` (a whole path, as Win32Platform::systemPath
// gives it) and puts that copy in the target's place in one step, so that a reader sees the
// earlier file or the new one and never a part of either; nothing of the write stays behind.
// Refused, with the file as it was: a file that any other program holds open, whatever it
// shares; a read-only file; a link to a file outside the target's folder. Copies that a killed
// process left beside the target are cleared away first.
pricelist::WriteFailure writeCarefully(const std::wstring& target, const pricelist::Text& bytes);

// The whole content of the file at `path` (a whole path), to check before it is replaced. A file
// held open without read sharing for longer than a moment is unreadable: its content is unknown.
pricelist::FileContent readCarefully(const std::wstring& path);

// Whether `name`, found in `folder` (a whole path), is the file that a replace under Wine (this
// instance's or another's) moves the earlier file to for a moment: one of that form that is gone
// within the moment. Windows makes no such file, and one that stays is the user's.
bool isPassingReplaceFile(const std::wstring& folder, const std::wstring& name);

// A new file with these bytes at `target` (a whole path), or none at all: a file already there is
// never touched, and one that could not be written whole is removed again.
pricelist::Created createWhole(const std::wstring& target, const pricelist::Text& bytes);

}  // namespace app
