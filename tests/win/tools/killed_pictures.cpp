// A run of the pictures of the list killed while it puts its set in place: the program's own run
// over a folder, which this process ends instead of making the n-th move or removal of a file
// from the one that makes the set's note whole on (tests/win/placing_steps.h).
//   killed_pictures FOLDER N
// Exits with 3 from where it is killed; 0 when the run got through, 1 when it did not.
#include <windows.h>

#include <cwchar>

#include "app/list_pictures.h"
#include "app/win/handles.h"
#include "tests/win/placing_steps.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return 2;
  app::pictures::Job job{.folder = argv[1], .calls = placing_steps::calls(std::wcstol(argv[2], nullptr, 10))};
  job.stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  app::win::ComScope com;
  return app::pictures::makePictures(job).outcome == app::pictures::Made::Outcome::made ? 0 : 1;
}
