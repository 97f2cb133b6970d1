// What the Win32 tests share: temporary folders, helper processes, the shell hook, and finding and
// waiting for windows of another process.
#pragma once

#include <windows.h>
#include <dlgs.h>
#include <commctrl.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace driver {

// The folder of the running test program, with its final backslash; the program under test and
// the helper tools are built into the same folder.
inline std::wstring exeFolder() {
  wchar_t buffer[MAX_PATH * 4];
  DWORD n = GetModuleFileNameW(nullptr, buffer, static_cast<DWORD>(std::size(buffer)));
  std::wstring path(buffer, n);
  return path.substr(0, path.find_last_of(L"\\/") + 1);
}

inline bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

inline void writeBytes(const std::wstring& path, const std::string& bytes) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  if (h != INVALID_HANDLE_VALUE) {
    WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(h);
  }
}

inline std::optional<std::string> readBytes(const std::wstring& path) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  std::string bytes;
  char chunk[65536];
  DWORD got = 0;
  while (ReadFile(h, chunk, sizeof chunk, &got, nullptr) && got > 0) bytes.append(chunk, got);
  CloseHandle(h);
  return bytes;
}

// The names in a folder, sub-folders included, "." and ".." not.
inline std::vector<std::wstring> entries(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW entry;
  HANDLE h = FindFirstFileW((folder + L"\\*").c_str(), &entry);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    std::wstring name = entry.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (FindNextFileW(h, &entry));
  FindClose(h);
  return names;
}

inline void removeTree(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    for (const std::wstring& name : entries(path)) removeTree(path + L"\\" + name);
    RemoveDirectoryW(path.c_str());
  } else {
    DeleteFileW(path.c_str());
  }
}

// When the process started, as the system counts time; 0 when it cannot say.
inline unsigned long long startTimeOf(HANDLE process) {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
  return (static_cast<unsigned long long>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

// This process as no other of the run: its id and the millisecond it started. Wine gives a later
// process the id of one that has ended, and a program an earlier test started may still write
// into a folder that test named (the shell's log of a folder opened late): with the id alone, a
// later test's folder of the same name would take it.
inline std::wstring thisProcessStamp() {
  return std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(startTimeOf(GetCurrentProcess()) / 10000 % 100000000);
}

// A new folder under the user's temporary folder, removed with everything in it at the end.
class TempFolder {
 public:
  explicit TempFolder(const std::wstring& stem = L"图片") {
    wchar_t temp[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, temp);
    static unsigned serial = 0;
    do {
      path_ = std::wstring(temp) + stem + L"-" + thisProcessStamp() + L"-" + std::to_wstring(++serial);
    } while (!CreateDirectoryW(path_.c_str(), nullptr) && GetLastError() == ERROR_ALREADY_EXISTS);
  }
  ~TempFolder() { removeTree(path_); }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::wstring& path() const { return path_; }  // without a final backslash
  std::wstring operator/(const std::wstring& name) const { return path_ + L"\\" + name; }

 private:
  std::wstring path_;
};

// The limit of every wait for another program: only there so that a broken program cannot hang the
// run. A loaded two-core machine takes tens of seconds for a program's first window or a focus
// that a quiet one shows at once; a wait that runs out there is a failed test, not a slow one.
constexpr DWORD loadedMachineMs = 60000;

inline std::string utf8(const std::wstring& text) {
  int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(n > 0 ? n : 0, '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), n, nullptr, nullptr);
  return bytes;
}

// The wait that last ran out and what it waited for, for the report of the failure that follows
// it (the Win32 tests' main adds it, with what the screen shows, to every failure).
inline std::wstring& lastMissedWait() {
  static std::wstring missed;
  return missed;
}

// Polls until `done` holds, at most `limitMs`; `what` names what it waits for when it runs out.
// Every wait of the tests goes through here: none sleeps and hopes.
inline bool waitFor(const std::function<bool()>& done, DWORD limitMs = loadedMachineMs, const std::wstring& what = {}) {
  DWORD start = GetTickCount();
  for (;;) {
    if (done()) return true;
    DWORD waited = GetTickCount() - start;
    if (waited >= limitMs) {
      lastMissedWait() = (what.empty() ? std::wstring(L"a condition") : what) + L", " +
                         std::to_wstring(waited / 1000) + L" s in vain";
      return false;
    }
    Sleep(20);
  }
}

// A window of another process: its text goes through WM_GETTEXT, which crosses processes.
inline std::wstring textOf(HWND window) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, loadedMachineMs, &length)) return {};
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG,
                      loadedMachineMs, &copied);
  text.resize(copied);
  return text;
}

inline std::wstring classOf(HWND window) {
  wchar_t name[256];
  int n = GetClassNameW(window, name, 256);
  return std::wstring(name, n > 0 ? n : 0);
}

// A visible top-level window of the process with the class and title given; nullptr when none.
inline HWND topWindow(DWORD process, const wchar_t* className, const std::wstring& title) {
  struct Search {
    DWORD process;
    const wchar_t* className;
    const std::wstring* title;
    HWND found = nullptr;
  } search{process, className, &title};
  EnumWindows(
      [](HWND window, LPARAM data) CALLBACK -> BOOL {
        auto& s = *reinterpret_cast<Search*>(data);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner != s.process || !IsWindowVisible(window)) return TRUE;
        if (s.className && classOf(window) != s.className) return TRUE;
        wchar_t title[512];
        int n = GetWindowTextW(window, title, 512);
        if (std::wstring(title, n > 0 ? n : 0) != *s.title) return TRUE;
        s.found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Gives up at once when the process has ended: a program that crashed shows nothing more.
inline HWND waitForTopWindow(DWORD process, const wchar_t* className, const std::wstring& title) {
  HWND found = nullptr;
  HANDLE handle = OpenProcess(SYNCHRONIZE, FALSE, process);
  bool ended = false;
  std::wstring what = L"a window" + (className ? L" of class " + std::wstring(className) : std::wstring()) +
                      L" titled \"" + title + L"\" of process " + std::to_wstring(process);
  waitFor(
      [&] {
        if ((found = topWindow(process, className, title)) != nullptr) return true;
        return ended = handle && WaitForSingleObject(handle, 0) == WAIT_OBJECT_0;
      },
      loadedMachineMs, what);
  if (handle) CloseHandle(handle);
  if (ended && !found) lastMissedWait() = what + L": the process ended first";
  return found;
}

// A window as a report names it: class, title (shortened) and process.
inline std::wstring describe(HWND window) {
  if (!window) return L"none";
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  wchar_t title[512];
  int n = GetWindowTextW(window, title, 512);
  std::wstring text(title, n > 0 ? n : 0);
  if (text.size() > 40) text = text.substr(0, 40) + L"...";
  std::wstring id = GetWindowLongW(window, GWL_STYLE) & WS_CHILD ? L" id " + std::to_wstring(GetDlgCtrlID(window)) : L"";
  return classOf(window) + L" \"" + text + L"\"" + id + L" of process " + std::to_wstring(process);
}

// What the screen shows now: the window in front, the control with its focus, and the visible
// top-level windows, front to back. What a failed wait saw instead of what it waited for.
inline std::wstring screenReport() {
  HWND front = GetForegroundWindow();
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  HWND focus = front && GetGUIThreadInfo(GetWindowThreadProcessId(front, nullptr), &info) ? info.hwndFocus : nullptr;
  std::wstring report = L"in front: " + describe(front) + L"\n  its focus: " + describe(focus) +
                        L"\n  top-level windows, front to back:";
  struct Tops {
    std::wstring* report;
    int shown = 0;
  } tops{&report};
  EnumWindows(
      [](HWND window, LPARAM data) CALLBACK -> BOOL {
        auto& t = *reinterpret_cast<Tops*>(data);
        if (!IsWindowVisible(window)) return TRUE;
        *t.report += L"\n    " + describe(window);
        return ++t.shown < 20;
      },
      reinterpret_cast<LPARAM>(&tops));
  if (tops.shown == 0) report += L" none";
  return report;
}

// The first descendant of `parent` that `match` accepts; nullptr when none.
inline HWND descendant(HWND parent, const std::function<bool(HWND)>& match) {
  struct Search {
    const std::function<bool(HWND)>* match;
    HWND found = nullptr;
  } search{&match};
  EnumChildWindows(
      parent,
      [](HWND window, LPARAM data) CALLBACK -> BOOL {
        auto& s = *reinterpret_cast<Search*>(data);
        if (!(*s.match)(window)) return TRUE;
        s.found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

inline HWND descendantWithText(HWND parent, const std::wstring& text) {
  return descendant(parent, [&](HWND w) { return textOf(w) == text; });
}

inline HWND descendantWithId(HWND parent, int id) {
  return descendant(parent, [&](HWND w) { return GetDlgCtrlID(w) == id; });
}

// The folder dialog's box where a path can be typed: the file dialogs' name box.
constexpr int folderPathBoxId = edt1;
inline HWND folderPathBox(HWND dialog) { return descendantWithId(dialog, folderPathBoxId); }

// What a message box says: the text control of a MessageBoxW has this id, on Windows and on Wine.
constexpr int messageTextId = 0xFFFF;
inline std::wstring messageText(HWND box) { return textOf(GetDlgItem(box, messageTextId)); }
// The text of a cell of another process's list view, read through memory lent in that process
// (the program reading must have the target's bitness).
inline std::wstring listItemText(HWND list, int row, int column = 0) {
  DWORD process = 0;
  GetWindowThreadProcessId(list, &process);
  HANDLE target = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, process);
  if (!target) return {};
  constexpr int chars = 512;
  auto* remote = static_cast<char*>(
      VirtualAllocEx(target, nullptr, sizeof(LVITEMW) + chars * sizeof(wchar_t), MEM_COMMIT, PAGE_READWRITE));
  std::wstring text(chars, L'\0');
  if (remote) {
    LVITEMW item{};
    item.iSubItem = column;
    item.cchTextMax = chars;
    item.pszText = reinterpret_cast<wchar_t*>(remote + sizeof(LVITEMW));
    WriteProcessMemory(target, remote, &item, sizeof item, nullptr);
    LRESULT n = SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(remote));
    ReadProcessMemory(target, remote + sizeof(LVITEMW), text.data(), chars * sizeof(wchar_t), nullptr);
    text.resize(static_cast<std::size_t>(n > 0 && n < chars ? n : 0));
    VirtualFreeEx(target, remote, 0, MEM_RELEASE);
  }
  CloseHandle(target);
  return text;
}

// The buttons a message box shows; the box holds the others hidden.
inline std::set<int> visibleButtons(HWND box) {
  std::set<int> ids;
  for (int id : {IDOK, IDCANCEL, IDABORT, IDRETRY, IDIGNORE, IDYES, IDNO, IDTRYAGAIN, IDCONTINUE})
    if (HWND b = GetDlgItem(box, id); b && IsWindowVisible(b)) ids.insert(id);
  return ids;
}

// Presses a dialog's button the way its keyboard accelerator does, from any process.
inline void pressButton(HWND dialog, int id) {
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// A started process, with pipes to its standard input and output when asked for; it is ended at
// the latest when this goes away.
class Process {
 public:
  Process(const std::wstring& exe, const std::vector<std::wstring>& arguments, bool pipes = false) {
    std::wstring command = L"\"" + exe + L"\"";
    for (const std::wstring& argument : arguments) command += L" \"" + argument + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    HANDLE childIn = nullptr, childOut = nullptr;
    if (pipes) {
      SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
      CreatePipe(&childIn, &input_, &inherit, 0);
      CreatePipe(&output_, &childOut, &inherit, 0);
      SetHandleInformation(input_, HANDLE_FLAG_INHERIT, 0);
      SetHandleInformation(output_, HANDLE_FLAG_INHERIT, 0);
      startup.dwFlags = STARTF_USESTDHANDLES;
      startup.hStdInput = childIn;
      startup.hStdOutput = childOut;
      startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    }
    started_ = CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, pipes, 0, nullptr, nullptr, &startup,
                              &info_);
    if (childIn) CloseHandle(childIn);
    if (childOut) CloseHandle(childOut);
  }
  ~Process() {
    closeInput();
    if (started_) {
      if (WaitForSingleObject(info_.hProcess, 10000) == WAIT_TIMEOUT) TerminateProcess(info_.hProcess, 1);
      CloseHandle(info_.hThread);
      CloseHandle(info_.hProcess);
    }
    if (output_) CloseHandle(output_);
  }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  bool started() const { return started_; }
  DWORD id() const { return info_.dwProcessId; }
  // When it started, as the names of its temporary files say it (known after it ended too).
  unsigned long long startTime() const { return startTimeOf(info_.hProcess); }

  // Up to and without the next LF (and the CR before it); the empty text at the end.
  std::string readLine() {
    std::string line;
    char c;
    DWORD got = 0;
    while (ReadFile(output_, &c, 1, &got, nullptr) && got == 1 && c != '\n') line += c;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
  }
  std::string readAll() {
    std::string all;
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(output_, chunk, sizeof chunk, &got, nullptr) && got > 0) all.append(chunk, got);
    return all;
  }
  void closeInput() {
    if (input_) CloseHandle(input_);
    input_ = nullptr;
  }
  // The exit code; STILL_ACTIVE if it has not ended within the limit. Messages for this thread's
  // windows are handled meanwhile, as a program's message loop would: the clipboard owner is
  // asked things while another process reads the clipboard.
  DWORD wait(DWORD limitMs = loadedMachineMs) {
    if (!started_) return STILL_ACTIVE;
    DWORD start = GetTickCount();
    for (;;) {
      DWORD waited = GetTickCount() - start;
      if (waited >= limitMs) return STILL_ACTIVE;
      DWORD woke = MsgWaitForMultipleObjects(1, &info_.hProcess, FALSE, limitMs - waited, QS_ALLINPUT);
      if (woke == WAIT_OBJECT_0) break;
      MSG message;
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(info_.hProcess, &code);
    return code;
  }

 private:
  PROCESS_INFORMATION info_{};
  bool started_ = false;
  HANDLE input_ = nullptr;
  HANDLE output_ = nullptr;
};

inline std::wstring tool(const wchar_t* name) { return exeFolder() + name + L".exe"; }

// The whole temporary copy of the page that process `id`, started at `start`, writes (its
// attempt-th): "报价单.html.<id>-<start>-<attempt>.tmp"; with no start, as older versions named it.
inline std::wstring pageTemporary(DWORD id, unsigned long long start, unsigned attempt = 0) {
  std::wstring name = L"报价单.html." + std::to_wstring(id) + L"-";
  if (start) name += std::to_wstring(start) + L"-";
  return name + std::to_wstring(attempt) + L".tmp";
}

// A folder the host made for this run (tests/win/CMakeLists.txt), in Windows' spelling.
inline std::optional<std::wstring> hostFolder(const wchar_t* name) {
  wchar_t prepared[MAX_PATH];
  DWORD n = GetEnvironmentVariableW(L"PRICELIST_HOST_FOLDERS", prepared, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return std::nullopt;
  std::wstring folder = std::wstring(prepared, n) + L"\\" + name;
  for (wchar_t& c : folder)
    if (c == L'/') c = L'\\';
  return folder;
}

// Holds one of the things all programs of the Wine session share (the clipboard, the shell's
// registry settings) for the tests that ctest runs side by side; released at the end.
class Exclusive {
 public:
  explicit Exclusive(const wchar_t* what)
      : mutex_(CreateMutexW(nullptr, FALSE, (std::wstring(L"pricelist-tests-") + what).c_str())) {
    // A holder that died leaves it abandoned, which hands it over all the same.
    if (mutex_) held_ = WaitForSingleObject(mutex_, 120000) != WAIT_TIMEOUT;
  }
  ~Exclusive() {
    if (held_) ReleaseMutex(mutex_);
    if (mutex_) CloseHandle(mutex_);
  }
  Exclusive(const Exclusive&) = delete;
  Exclusive& operator=(const Exclusive&) = delete;

 private:
  HANDLE mutex_;
  bool held_ = false;
};

// Points the shell's "open" of a kind of thing (HKCR\\<type>: "Folder", or a web address's scheme
// such as "https") at tools/shell_log.exe, which writes down what it was handed instead of opening
// a window; the shell's own setting comes back at the end. One hook at a time: the variable that
// names the log is the process's.
class ShellHook {
 public:
  explicit ShellHook(const wchar_t* type = L"Folder")
      : backupKey_(std::wstring(L"Software\\pricelist-tests\\ddeexec-") + type) {
    SetEnvironmentVariableW(L"PRICELIST_SHELL_LOG", logPath().c_str());
    RegCreateKeyExW(HKEY_CLASSES_ROOT, (std::wstring(type) + L"\\shell\\open").c_str(), 0, nullptr, 0,
                    KEY_ALL_ACCESS, nullptr, &open_, nullptr);
    HKEY command = nullptr;
    DWORD disposition = 0;
    RegCreateKeyExW(open_, L"command", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &command, &disposition);
    hadCommand_ = disposition == REG_OPENED_EXISTING_KEY;  // Wine's own setting has none
    wchar_t old[2048];
    DWORD size = sizeof old;
    if (RegQueryValueExW(command, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(old), &size) == ERROR_SUCCESS)
      oldCommand_ = std::wstring(old, size / sizeof(wchar_t)).c_str();
    std::wstring hook = L"\"" + tool(L"shell_log") + L"\" \"%1\"";
    RegSetValueExW(command, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(hook.c_str()),
                   static_cast<DWORD>((hook.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(command);

    // With a DDE command beside it the shell would talk to a running explorer instead.
    HKEY dde = nullptr;
    if (RegOpenKeyExW(open_, L"ddeexec", 0, KEY_READ, &dde) == ERROR_SUCCESS) {
      RegCreateKeyExW(HKEY_CURRENT_USER, backupKey_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &backup_,
                      nullptr);
      RegCopyTreeW(dde, nullptr, backup_);
      RegCloseKey(dde);
      RegDeleteTreeW(open_, L"ddeexec");
    }
  }
  ~ShellHook() {
    HKEY command = nullptr;
    RegOpenKeyExW(open_, L"command", 0, KEY_ALL_ACCESS, &command);
    if (oldCommand_)
      RegSetValueExW(command, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(oldCommand_->c_str()),
                     static_cast<DWORD>((oldCommand_->size() + 1) * sizeof(wchar_t)));
    else
      RegDeleteValueW(command, nullptr);
    RegCloseKey(command);
    if (!hadCommand_) RegDeleteTreeW(open_, L"command");
    if (backup_) {
      HKEY dde = nullptr;
      RegCreateKeyExW(open_, L"ddeexec", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &dde, nullptr);
      RegCopyTreeW(backup_, nullptr, dde);
      RegCloseKey(dde);
      RegCloseKey(backup_);
      RegDeleteTreeW(HKEY_CURRENT_USER, backupKey_.c_str());
    }
    RegCloseKey(open_);
    SetEnvironmentVariableW(L"PRICELIST_SHELL_LOG", nullptr);
  }
  ShellHook(const ShellHook&) = delete;
  ShellHook& operator=(const ShellHook&) = delete;

  // What the shell was asked to open, one entry per call, oldest first.
  std::vector<std::wstring> opened() const {
    std::string bytes = readBytes(logPath()).value_or("");
    std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
    std::vector<std::wstring> lines;
    for (std::size_t start = 0, end; (end = text.find(L'\n', start)) != std::wstring::npos; start = end + 1)
      lines.push_back(text.substr(start, end - start));
    return lines;
  }

 private:
  std::wstring logPath() const { return log_ / L"shell.log"; }

  Exclusive shell_{L"shell"};
  TempFolder log_{L"shell-log"};
  std::wstring backupKey_;
  HKEY open_ = nullptr;
  HKEY backup_ = nullptr;
  bool hadCommand_ = false;
  std::optional<std::wstring> oldCommand_;
};

// Nested folders under `parent` whose path is `length` characters or longer, made through the
// \\?\ form, which needs no long-path setting of Windows; gives the path in its plain form.
inline std::wstring deepFolder(const std::wstring& parent, std::size_t length) {
  std::wstring path = parent;
  for (int level = 1; path.size() < length; ++level) {
    path += L"\\第" + std::to_wstring(level) + L"层" + std::wstring(40, L'深');
    CreateDirectoryW((L"\\\\?\\" + path).c_str(), nullptr);
  }
  return path;
}

}  // namespace driver
