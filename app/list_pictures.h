// The filled-in price list as pictures, for shop editors that take only pictures and for sending
// to customers: 报价单.html of the picture folder, as the seller last saved it, drawn as JPEG
// pictures 750 pixels wide into its sub-folder 报价单图片. Everything here runs on the thread that
// calls it, with objects of its own (files, codec, WIC, GDI): the window's thread shares nothing
// with it but the stop signal and what it hands back.
#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/win/calls.h"

namespace app::pictures {

// The width shops' mobile descriptions use.
inline constexpr int width = 750;

// What the pictures are held to: the limits of the strictest of the shops (at most 1500 pixels
// tall and 1 MB each), and for the long picture's parts the end of JPEG (65,535 pixels) and a size
// a chat still takes. A test sets them small to see what happens at them.
struct Limits {
  int tallest = 1500;
  std::size_t largest = 1000 * 1000;
  int longestPart = 65535;
  std::size_t largestPart = 10 * 1000 * 1000;  // not below `largest`: a part holds a numbered picture's rows
};

struct Job {
  std::wstring folder;   // the picture folder, a whole path (Win32Platform::systemPath)
  win::FileCalls calls;  // the calls that write the pictures: the system's, unless a test's
  HANDLE stop = nullptr;  // an event; once set, the run ends as soon as it can, changing nothing
  // After each row drawn, on the run's thread: rows done, of how many.
  std::function<void(std::size_t done, std::size_t rows)> progress = nullptr;
  Limits limits = {};
};

struct Made {
  enum class Outcome {
    made,
    noFolder,           // the folder is not there
    noPage,             // no 报价单.html in it
    pageHeld,           // another program holds the page without letting it be read
    unreadableCharset,  // the page declares a character set the program cannot read
    noPictureRows,
    setIsAFile,         // a file named 报价单图片 is in the way
    setIsALink,         // 报价单图片 is a link or junction to somewhere else
    setFolderGone,      // 报价单图片 went while the pictures were written into it
    diskFull,
    accessDenied,
    held,               // a picture of the earlier set is held open by another program
    stopped,            // the window closed meanwhile
    failed,
  } outcome = Outcome::failed;
  std::size_t numbered = 0;   // 报价单-01.jpg …
  std::size_t longParts = 0;  // 报价单-长图.jpg, or its parts
  std::vector<std::wstring> missing;  // pictures drawn as a grey box with their name
  std::wstring held;                  // held: the picture's name
  std::string charset;                // unreadableCharset: the name the page declares
  // Where a failure left the folder other than with the earlier set as it was: each earlier
  // picture not under its name, with the name it has now, and the names that hold new pictures.
  std::vector<std::pair<std::wstring, std::wstring>> astray;
  std::vector<std::wstring> placedNew;
  bool unsettled = false;  // left at a step not known; the next run puts it right
  bool lastRunsSet = false;  // the failure was in putting right what a run killed or failed before left
};

// Needs COM on the calling thread. What the seller is told of the run: app/told.h.
Made makePictures(const Job& job);

}  // namespace app::pictures
