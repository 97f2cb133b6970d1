// Win32 handles and COM, released when they go out of scope.
//
// Every kind of handle the program holds is a Handle of its kind: the kind says what its raw
// handle is, which value stands for none (INVALID_HANDLE_VALUE for a file or a search, null for
// the rest) and how one is given back. A Handle is moved, never copied, and gives its handle back
// exactly once: when it goes, when another is moved into it, or on close(); release() hands it
// over to whoever takes it from then on (the clipboard, a posted drop).
#pragma once

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <utility>

namespace app::win {

template <class Kind>
class Handle {
 public:
  using Raw = typename Kind::Raw;

  Handle() = default;
  explicit Handle(Raw handle) : h(handle) {}
  // A kind that needs more than the handle to give it back (the window of a window's DC).
  Handle(Raw handle, Kind kind) : h(handle), kind_(std::move(kind)) {}
  Handle(Handle&& other) noexcept : h(other.release()), kind_(std::move(other.kind_)) {}
  Handle& operator=(Handle&& other) noexcept {
    if (this != &other) {
      close();
      kind_ = std::move(other.kind_);
      h = other.release();
    }
    return *this;
  }
  Handle(const Handle&) = delete;  // a copy would give the handle back twice
  Handle& operator=(const Handle&) = delete;
  ~Handle() { close(); }

  explicit operator bool() const { return h != Kind::none; }
  void close() {
    if (h != Kind::none) kind_.close(std::exchange(h, Kind::none));
  }
  Raw release() { return std::exchange(h, Kind::none); }

  // The raw handle, for the calls that take it.
  Raw h = Kind::none;

 private:
  Kind kind_;
};

namespace kinds {

struct File {
  using Raw = HANDLE;
  static inline const HANDLE none = INVALID_HANDLE_VALUE;
  static void close(HANDLE h) { CloseHandle(h); }
};

struct Find {
  using Raw = HANDLE;
  static inline const HANDLE none = INVALID_HANDLE_VALUE;
  static void close(HANDLE h) { FindClose(h); }
};

// A process, a thread, an event: OpenProcess, CreateEventW and _beginthreadex answer null, not
// INVALID_HANDLE_VALUE, when they fail.
struct KernelObject {
  using Raw = HANDLE;
  static constexpr HANDLE none = nullptr;
  static void close(HANDLE h) { CloseHandle(h); }
};

template <class T>
struct Gdi {
  using Raw = T;
  static constexpr T none = nullptr;
  static void close(T h) { DeleteObject(h); }
};

// A DC of its own (CreateCompatibleDC), not one of a window's.
struct MemoryDc {
  using Raw = HDC;
  static constexpr HDC none = nullptr;
  static void close(HDC h) { DeleteDC(h); }
};

// A window's DC (GetDC), given back to that window.
struct WindowDc {
  using Raw = HDC;
  static constexpr HDC none = nullptr;
  HWND window = nullptr;
  void close(HDC h) const { ReleaseDC(window, h); }
};

struct Icon {
  using Raw = HICON;
  static constexpr HICON none = nullptr;
  static void close(HICON h) { DestroyIcon(h); }
};

struct Global {
  using Raw = HGLOBAL;
  static constexpr HGLOBAL none = nullptr;
  static void close(HGLOBAL h) { GlobalFree(h); }
};

// What the system allocated with LocalAlloc for the caller (CommandLineToArgvW's list).
template <class T>
struct Local {
  using Raw = T;
  static constexpr T none = nullptr;
  static void close(T p) { LocalFree(p); }
};

// The files of a drop, until the window has read them.
struct Drop {
  using Raw = HDROP;
  static constexpr HDROP none = nullptr;
  static void close(HDROP h) { DragFinish(h); }
};

}  // namespace kinds

using FileHandle = Handle<kinds::File>;
using FindHandle = Handle<kinds::Find>;
using KernelHandle = Handle<kinds::KernelObject>;
using ProcessHandle = KernelHandle;
template <class T>
using GdiObject = Handle<kinds::Gdi<T>>;
using MemoryDc = Handle<kinds::MemoryDc>;
using WindowDc = Handle<kinds::WindowDc>;
using Icon = Handle<kinds::Icon>;
// Moveable global memory, freed unless the system took it over (release()).
using GlobalMemory = Handle<kinds::Global>;
template <class T>
using LocalMemory = Handle<kinds::Local<T>>;
using DroppedFiles = Handle<kinds::Drop>;

// The DC of `window` (the screen's for none) while it is held.
inline WindowDc windowDc(HWND window) { return WindowDc{GetDC(window), kinds::WindowDc{window}}; }

// Memory the shell hands over (a path, an item id list), freed with CoTaskMemFree.
template <class T>
struct CoTaskMem {
  T p = nullptr;
  CoTaskMem() = default;
  CoTaskMem(const CoTaskMem&) = delete;
  CoTaskMem& operator=(const CoTaskMem&) = delete;
  ~CoTaskMem() { CoTaskMemFree(p); }
  T* out() { return &p; }
};

// COM for the calls that need it, when the thread has none yet; the window's thread may well
// have initialised it already, in which case this does nothing.
struct ComScope {
  HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  ~ComScope() {
    if (SUCCEEDED(hr)) CoUninitialize();
  }
};

template <class T>
struct ComPtr {
  T* p = nullptr;
  ComPtr() = default;
  ComPtr(const ComPtr&) = delete;  // a copy would release twice
  ComPtr& operator=(const ComPtr&) = delete;
  ~ComPtr() { reset(); }
  void reset() {
    if (p) p->Release();
    p = nullptr;
  }
  T** out() {
    reset();
    return &p;
  }
  T* operator->() const { return p; }
};

}  // namespace app::win
