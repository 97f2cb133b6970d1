// What the window tells the seller, in one place: each message a function from the facts it
// names to its text (GBK), so that the wording is read and revised here. Not here: the controls'
// captions and the window's title, which are the design's (app/controls.cpp, app/window.cpp), the
// boxes' title (app/modal.h), and what the program's steps say, which the core says (pricelist/)
// and the platform shows.
#pragma once

#include <cstddef>
#include <string>

#include "app/list_pictures.h"

namespace app::told {

// A step an event started went wrong in a way no step foresees, and was abandoned; the files are
// as they were.
enum class Unexpected { outOfMemory, libraryError, unknown };
std::string stepFailed(Unexpected why);

// The program is about to end after a crash: what was saved is intact.
std::string crashed();

// The page a link opens, which the program ships, could not be put into the temporary folder.
std::string shippedPageUnavailable();

// A dropped folder whose path GBK cannot spell: building it would name some other place.
std::string folderNameUnusable();

// Several items given when the program was started (dropped on its icon): none is built. A C
// string that lasts as long as the program.
const char* severalStartItems();

// The pictures of the list. The button's caption while they are being made, before the first row
// and after `done` rows of `rows`:
std::string picturesUnderWay();
std::string picturesProgress(std::size_t done, std::size_t rows);
// The folder field is empty: there is no page to draw.
std::string noFolderForPictures();
// How a run ended; `folder`: the picture folder as the seller reads it. (A run stopped because the
// window closed is told nothing.)
std::string picturesMade(const pictures::Made& made, const std::wstring& folder);
// The pictures are made, but the shell did not open their folder.
std::string picturesFolderNotOpened();

}  // namespace app::told
