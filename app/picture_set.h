// The pictures of the list in their folder, 报价单图片: a run's whole set written under temporary
// names first, then put in place in three steps that a note beside them records: the earlier
// run's pictures moved aside to temporaries, the new ones moved to their names, the earlier ones
// removed. A failure on the way puts the earlier set back whole, and says exactly what is where
// when even that fails; a run killed on the way is undone by the next run from its note (before
// the new set was whole under its names), or finished (after). Files not named as the program
// names them are never touched.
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
// Whether a file of the folder is named as the program names its pictures (报价单-1.jpg, for
// one, is not: the program numbers with two digits at least).
bool isProgramsName(std::wstring_view name);

struct SetFailure {
  enum Kind { none, diskFull, accessDenied, held, folderMissing, other } kind = none;
  std::wstring name = {};  // held: the picture another program holds
  // What the failure left other than the earlier set as it was: each earlier picture that is not
  // under its name, with the name it has now; the names that hold a picture of the new set.
  std::vector<std::pair<std::wstring, std::wstring>> astray = {};
  std::vector<std::wstring> placedNew = {};
  bool unsettled = false;  // stopped at a step not known: the next run puts it right from the note
  bool earlierWhole() const { return astray.empty() && placedNew.empty() && !unsettled; }
};

class PictureSet {
 public:
  // `folder`: 报价单图片, a whole path. What killed runs left there is put right first: see left().
  PictureSet(std::wstring folder, const win::FileCalls& calls);
  // The temporaries of a set that was not put in place go again.
  ~PictureSet();
  PictureSet(const PictureSet&) = delete;
  PictureSet& operator=(const PictureSet&) = delete;

  // A killed run's set that could not be put back: no new set may be put in place over it (its
  // note would undo it), so the run ends here, saying what is where.
  const SetFailure& left() const { return left_; }

  // The next picture, whole under a temporary name. `key` names it within the run
  // (provisionally, before the set is complete: 报价单-07.jpg, 报价单-长图-2.jpg).
  SetFailure add(const std::wstring& key, const std::string& bytes);
  // Where a picture added before is, while it is under its temporary name.
  std::wstring temporaryOf(const std::wstring& key) const;
  // The pictures added, each under its final name in the order given (the keys', one for one),
  // and the earlier run's pictures gone; or, failing, the earlier set as it was wherever that
  // could be done.
  SetFailure put(const std::vector<std::wstring>& names);

 private:
  std::wstring folder_;
  win::FileCalls calls_;
  std::vector<std::pair<std::wstring, std::wstring>> added_;  // key, temporary path
  SetFailure left_;
  // drawing: the temporaries are this run's alone; kept: a note names them, and they stay for
  // the run that puts the folder right; placed: they have their names.
  enum class State { drawing, kept, placed } state_ = State::drawing;
};

}  // namespace app::pictures
