// The pictures of the list made on a thread of its own, so that the window keeps answering: it
// shares nothing with the window's thread but the stop signal, and tells the window how far it
// is and when it is done by messages posted to it.
#pragma once

#include <windows.h>

#include <optional>

#include "app/list_pictures.h"
#include "app/win/handles.h"

namespace app::pictures {

// Posted to the window: wParam rows done, lParam rows in all.
inline constexpr UINT progressMessage = WM_APP + 1;
// Posted to the window once the run has ended: Run::finish() then gives what it made.
inline constexpr UINT doneMessage = WM_APP + 2;

class Run {
 public:
  Run() = default;
  ~Run() { stop(); }
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  // Starts the job for `window`; false when no thread could be started.
  bool start(HWND window, Job job);
  bool running() const { return static_cast<bool>(thread_); }
  // Once doneMessage came: the outcome, the thread gone.
  Made finish();
  // Stops the run and waits for it: what it had written goes, the earlier set stays.
  void stop();

 private:
  static unsigned __stdcall main(void* run);

  HWND window_ = nullptr;
  Job job_;
  Made made_;
  win::KernelHandle thread_;
  win::KernelHandle stop_;  // an event: set, the run ends as soon as it can
};

}  // namespace app::pictures
