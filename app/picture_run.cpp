#include "app/picture_run.h"

#include <process.h>

#include <utility>

#include "app/win/handles.h"

namespace app::pictures {

bool Run::start(HWND window, Job job) {
  if (thread_) return false;
  window_ = window;
  stop_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!stop_) return false;
  job_ = std::move(job);
  job_.stop = stop_;
  job_.progress = [window](std::size_t done, std::size_t rows) {
    PostMessageW(window, progressMessage, done, static_cast<LPARAM>(rows));
  };
  thread_ = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &Run::main, this, 0, nullptr));
  if (!thread_) {
    CloseHandle(std::exchange(stop_, nullptr));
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
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(std::exchange(thread_, nullptr));
  }
  if (stop_) CloseHandle(std::exchange(stop_, nullptr));
  return std::exchange(made_, Made{});
}

void Run::stop() {
  if (!thread_) return;
  SetEvent(stop_);
  finish();
}

}  // namespace app::pictures
