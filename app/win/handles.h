// Win32 handles and COM, released when they go out of scope.
#pragma once

#include <windows.h>
#include <objbase.h>

#include <utility>

namespace app::win {

struct FindHandle {
  HANDLE h = INVALID_HANDLE_VALUE;
  explicit FindHandle(HANDLE handle) : h(handle) {}
  FindHandle(FindHandle&& other) noexcept : h(std::exchange(other.h, INVALID_HANDLE_VALUE)) {}
  FindHandle& operator=(FindHandle&& other) noexcept {
    std::swap(h, other.h);
    return *this;
  }
  ~FindHandle() {
    if (h != INVALID_HANDLE_VALUE) FindClose(h);
  }
  explicit operator bool() const { return h != INVALID_HANDLE_VALUE; }
};

struct FileHandle {
  HANDLE h = INVALID_HANDLE_VALUE;
  FileHandle() = default;
  explicit FileHandle(HANDLE handle) : h(handle) {}
  FileHandle(FileHandle&& other) noexcept : h(std::exchange(other.h, INVALID_HANDLE_VALUE)) {}
  FileHandle& operator=(FileHandle&& other) noexcept {
    std::swap(h, other.h);
    return *this;
  }
  ~FileHandle() { close(); }
  explicit operator bool() const { return h != INVALID_HANDLE_VALUE; }
  void close() {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(std::exchange(h, INVALID_HANDLE_VALUE));
  }
};

// A process's handle: OpenProcess answers null, not INVALID_HANDLE_VALUE, when it fails.
struct ProcessHandle {
  HANDLE h = nullptr;
  explicit ProcessHandle(HANDLE handle) : h(handle) {}
  ProcessHandle(const ProcessHandle&) = delete;
  ProcessHandle& operator=(const ProcessHandle&) = delete;
  ~ProcessHandle() {
    if (h) CloseHandle(h);
  }
  explicit operator bool() const { return h != nullptr; }
};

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

// Moveable global memory, freed unless the system took it over (the clipboard, a posted drop).
struct GlobalMemory {
  HGLOBAL h;
  explicit GlobalMemory(HGLOBAL memory) : h(memory) {}
  GlobalMemory(const GlobalMemory&) = delete;
  GlobalMemory& operator=(const GlobalMemory&) = delete;
  ~GlobalMemory() {
    if (h) GlobalFree(h);
  }
  explicit operator bool() const { return h != nullptr; }
  HGLOBAL release() { return std::exchange(h, nullptr); }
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
