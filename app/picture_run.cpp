/*
 * Carries one makePictures job at a time on a worker thread: start() hands it over, main() leaves
 * the result in made_ and posts doneMessage, and finish() joins the thread before reading made_,
 * which has no lock.
 */
#include "app/picture_run.h"

#include <process.h>

#include <utility>

namespace app::pictures {

bool Run::start(HWND window, Job job) {
  if (thread_) return false;
  window_ = window;
  // Manual reset: once set it stays set, however often the job looks at it.
  stop_ = win::KernelHandle{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  if (!stop_) return false;
  job_ = std::move(job);
  job_.stop = stop_.h;
  job_.progress = [window](std::size_t done, std::size_t rows) {
    PostMessageW(window, progressMessage, done, static_cast<LPARAM>(rows));
  };
  thread_ = win::KernelHandle{reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &Run::main, this, 0, nullptr))};
  if (!thread_) {
    stop_.close();
    return false;
  }
  return true;
}

unsigned __stdcall Run::main(void* data) {
  Run& run = *static_cast<Run*>(data);
  {
    // WIC's objects live on this thread, in an apartment of its own.
    win::ComScope com;
    run.made_ = makePictures(run.job_);
  }
  PostMessageW(run.window_, doneMessage, 0, 0);
  return 0;
}

Made Run::finish() {
  if (thread_) {
    // doneMessage is posted just before the thread ends, so even then there may be a moment to
    // wait.
    WaitForSingleObject(thread_.h, INFINITE);
    thread_.close();
  }
  stop_.close();
  return std::exchange(made_, Made{});
}

void Run::stop() {
  if (!thread_) return;
  SetEvent(stop_.h);
  finish();
}

}  // namespace app::pictures
