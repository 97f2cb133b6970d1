// The pictures of the list in their folder, 报价单图片: a run's whole set written under temporary
// names first, then put in place at once, the numbered pictures of an earlier run that the new
// set lacks removed. A run killed before that leaves the earlier set whole, and temporaries the
// next run clears; one killed while the set is being put in place leaves a note of it, by which
// the next run finishes the move. Files not named as the program names them are never touched.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/win/calls.h"

namespace app::pictures {

inline constexpr std::wstring_view setFolderName = L"报价单图片";

// 报价单-01.jpg … in a set of `count` (three digits from 100 on), and 报价单-长图.jpg, or
// 报价单-长图-1.jpg … when the long picture comes in parts.
std::wstring numberedName(std::size_t index, std::size_t count);
std::wstring longName(std::size_t index, std::size_t parts);
// Whether a file of the folder is named as the program names its pictures.
bool isProgramsName(std::wstring_view name);

struct SetFailure {
  enum Kind { none, diskFull, accessDenied, held, folderMissing, other } kind = none;
  std::wstring name = {};  // held: the picture another program holds
};

class PictureSet {
 public:
  // `folder`: 报价单图片, a whole path. What killed runs left there is cleared away, or its move
  // finished, first.
  PictureSet(std::wstring folder, const win::FileCalls& calls);
  // The temporaries of a set that was not put in place go again.
  ~PictureSet();
  PictureSet(const PictureSet&) = delete;
  PictureSet& operator=(const PictureSet&) = delete;

  // The next picture, whole under a temporary name. `key` names it within the run
  // (provisionally, before the set is complete: 报价单-07.jpg, 报价单-长图-2.jpg).
  SetFailure add(const std::wstring& key, const std::string& bytes);
  // Where a picture added before is, while it is under its temporary name.
  std::wstring temporaryOf(const std::wstring& key) const;
  // The pictures added, each under its final name in the order given (the keys', one for one).
  SetFailure put(const std::vector<std::wstring>& names);

 private:
  std::wstring folder_;
  win::FileCalls calls_;
  std::vector<std::pair<std::wstring, std::wstring>> added_;  // key, temporary path
  bool placed_ = false;
};

}  // namespace app::pictures
