// The real program driven from outside: the small commands beside the build where they meet
// another program or a key (the clipboard held by another, Enter in the folder field; what each
// button does is ManualSteps.EachButtonDoesItsStepAndNoOther); and what every Windows program
// carries: its version, its icon, its rights.
#include <gtest/gtest.h>

#include <cstring>

#include <set>
#include <string>
#include <vector>

#include "tests/win/program_run.h"

namespace {

using driver::ProgramRun;
using driver::programPath;

const std::wstring copied = L"复制成功！直接黏贴到网店即可！";

std::wstring fromGbk(const std::string& bytes) {
  int n = MultiByteToWideChar(936, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(936, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), n);
  return wide;
}

constexpr int folderFieldId = 102;  // 编辑框_目录名称
constexpr int fileCountId = 105;    // 标签2

// While another program holds the clipboard open, the copy says so in plain Chinese and claims no
// success, and the clipboard keeps what it had; once it is free, the copy works.
TEST(Commands, CopyWhileAnotherProgramHoldsTheClipboardSaysSo) {
  driver::Exclusive clipboard(L"clipboard");
  driver::PicturesAndProgram scene({L"1.png"});
  auto& [shell, pictures, run] = scene;
  ASSERT_NO_FATAL_FAILURE(run.build(pictures.path()));
  run.maximise();
  auto clipboardText = [] {
    driver::Process reader(driver::tool(L"read_clipboard"), {}, true);
    std::string bytes = reader.readAll();
    reader.wait();
    return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
  };
  std::wstring before = clipboardText();
  {
    driver::Process holder(driver::tool(L"hold_clipboard"), {}, true);
    ASSERT_EQ(holder.readLine(), "ready");
    ASSERT_NO_FATAL_FAILURE(
        run.clickForMessage(L"↑复制", L"没有复制成功：剪贴板正被另一个程序占用着。请稍等一下，再点一次“↑复制”。"));
    holder.closeInput();
    EXPECT_EQ(holder.wait(), 0u);
  }
  EXPECT_EQ(clipboardText(), before) << "nothing was copied";
  ASSERT_NO_FATAL_FAILURE(run.clickForMessage(L"↑复制", copied));
  std::optional<std::string> page = driver::readBytes(pictures / L"报价单.html");
  ASSERT_TRUE(page);
  EXPECT_EQ(clipboardText(), fromGbk(*page));
  EXPECT_NE(run.close(), STILL_ACTIVE);
}

// Enter in the folder field is no command: the dialog manager's IDOK reaches nobody.
TEST(Commands, EnterInTheFolderFieldDoesNothing) {
  driver::PicturesAndProgram scene;
  auto& [shell, pictures, run] = scene;
  HWND folder = run.controlWithId(folderFieldId);
  const std::wstring typed = pictures.path() + L"\\";
  SendMessageW(folder, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(typed.c_str()));
  const std::wstring count = driver::textOf(run.controlWithId(fileCountId));
  EXPECT_EQ(count, L"此文件夹中共有1张");

  PostMessageW(folder, WM_KEYDOWN, VK_RETURN, 1);
  PostMessageW(folder, WM_KEYUP, VK_RETURN, 0xC0000001);
  run.settle();
  EXPECT_FALSE(run.showsMessageBox());
  EXPECT_EQ(driver::shownFolderDialog(run.id()), nullptr);
  EXPECT_EQ(driver::textOf(folder), typed);
  EXPECT_EQ(driver::textOf(run.controlWithId(fileCountId)), count);
  EXPECT_NE(run.close(), STILL_ACTIVE);
  EXPECT_EQ(driver::entries(pictures.path()), std::vector<std::wstring>{L"1.png"});
  EXPECT_TRUE(shell.opened().empty());
}

// The window shows it too: MainWindowIcon in window_test.cpp.
TEST(TheProgram, HasItsIcon) {
  // Drawn in each size Windows shows, not scaled from one.
  HMODULE exe = LoadLibraryExW(programPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(exe, nullptr);
  HRSRC group = FindResourceW(exe, MAKEINTRESOURCEW(1), RT_GROUP_ICON);
  ASSERT_NE(group, nullptr);
  const auto* directory = static_cast<const BYTE*>(LockResource(LoadResource(exe, group)));
  std::set<int> sizes;
  WORD count = *reinterpret_cast<const WORD*>(directory + 4);
  for (WORD i = 0; i < count; ++i) {
    BYTE width = directory[6 + 14 * i];  // 0 stands for 256
    sizes.insert(width ? width : 256);
  }
  EXPECT_EQ(sizes, (std::set<int>{16, 32, 48, 256}));
  for (int size : sizes) {
    HICON icon = static_cast<HICON>(LoadImageW(exe, MAKEINTRESOURCEW(1), IMAGE_ICON, size, size, 0));
    EXPECT_NE(icon, nullptr) << size;
    if (icon) DestroyIcon(icon);
  }
  FreeLibrary(exe);
}

// What the program's manifest says, as its text and as Windows reads it.
std::string manifestOf(const std::wstring& exe) {
  HMODULE module = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (!module) return {};
  std::string text;
  if (HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), RT_MANIFEST))
    text.assign(static_cast<const char*>(LockResource(LoadResource(module, found))), SizeofResource(module, found));
  FreeLibrary(module);
  return text;
}

// Without a requested execution level Windows takes the program for one made before Vista and
// virtualises its writes: a page meant for a protected folder lands unseen in the user's
// VirtualStore, while the message names the folder.
TEST(TheProgram, RunsWithTheRightsOfWhoeverStartsIt) {
  const std::string manifest = manifestOf(programPath());
  ASSERT_FALSE(manifest.empty());
  std::size_t trust = manifest.find("<trustInfo");
  std::size_t trustEnd = manifest.find("</trustInfo>", trust);
  ASSERT_NE(trust, std::string::npos) << manifest;
  ASSERT_NE(trustEnd, std::string::npos) << manifest;
  std::size_t level = manifest.find("<requestedExecutionLevel ", trust);
  ASSERT_LT(level, trustEnd) << manifest;
  const std::string element = manifest.substr(level, manifest.find('>', level) - level);
  EXPECT_NE(element.find("level=\"asInvoker\""), std::string::npos) << element;
  EXPECT_NE(element.find("uiAccess=\"false\""), std::string::npos) << element;

  // And the system reads it so: the activation context made from the program's manifest.
  ACTCTXW request{};
  request.cbSize = sizeof request;
  request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
  const std::wstring exe = programPath();
  request.lpSource = exe.c_str();
  request.lpResourceName = MAKEINTRESOURCEW(1);
  HANDLE context = CreateActCtxW(&request);
  ASSERT_NE(context, INVALID_HANDLE_VALUE) << GetLastError();
  ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION runLevel{};
  SIZE_T written = 0;
  ASSERT_TRUE(QueryActCtxW(0, context, nullptr, RunlevelInformationInActivationContext, &runLevel, sizeof runLevel, &written));
  EXPECT_EQ(runLevel.RunLevel, ACTCTX_RUN_LEVEL_AS_INVOKER);
  EXPECT_EQ(runLevel.UiAccess, 0u);
  ReleaseActCtx(context);
}

// A 32-bit program gets 2 GB of addresses unless its header says it can use more; on 64-bit
// Windows the marked one gets 4 GB, and a big folder's page needs it.
TEST(TheProgram, CanUseMoreThanTwoGigabytes) {
  HANDLE file = CreateFileW(programPath().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  std::vector<char> head(4096);
  DWORD read = 0;
  ReadFile(file, head.data(), static_cast<DWORD>(head.size()), &read, nullptr);
  CloseHandle(file);
  ASSERT_GE(read, sizeof(IMAGE_DOS_HEADER));
  IMAGE_DOS_HEADER dos;
  std::memcpy(&dos, head.data(), sizeof dos);
  ASSERT_EQ(dos.e_magic, IMAGE_DOS_SIGNATURE);
  ASSERT_LE(static_cast<DWORD>(dos.e_lfanew) + 4 + sizeof(IMAGE_FILE_HEADER), read);
  DWORD signature;
  std::memcpy(&signature, head.data() + dos.e_lfanew, sizeof signature);
  ASSERT_EQ(signature, static_cast<DWORD>(IMAGE_NT_SIGNATURE));
  IMAGE_FILE_HEADER header;
  std::memcpy(&header, head.data() + dos.e_lfanew + 4, sizeof header);
  EXPECT_TRUE(header.Characteristics & IMAGE_FILE_LARGE_ADDRESS_AWARE) << std::hex << header.Characteristics;
}

TEST(TheProgram, HasItsVersion) {
  // version.dll by hand: the tests link only what the program links.
  HMODULE version = LoadLibraryW(L"version.dll");
  ASSERT_NE(version, nullptr);
  auto function = [&](const char* name) { return reinterpret_cast<void*>(GetProcAddress(version, name)); };
  auto size = reinterpret_cast<DWORD(WINAPI*)(LPCWSTR, LPDWORD)>(function("GetFileVersionInfoSizeW"));
  auto info = reinterpret_cast<BOOL(WINAPI*)(LPCWSTR, DWORD, DWORD, LPVOID)>(function("GetFileVersionInfoW"));
  auto query = reinterpret_cast<BOOL(WINAPI*)(LPCVOID, LPCWSTR, LPVOID*, PUINT)>(function("VerQueryValueW"));
  ASSERT_TRUE(size && info && query);

  std::wstring exe = programPath();
  DWORD handle = 0;
  std::vector<char> data(size(exe.c_str(), &handle));
  ASSERT_FALSE(data.empty());
  ASSERT_TRUE(info(exe.c_str(), 0, static_cast<DWORD>(data.size()), data.data()));

  struct Translation {
    WORD language, codePage;
  };
  Translation* translation = nullptr;
  UINT length = 0;
  ASSERT_TRUE(query(data.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<LPVOID*>(&translation), &length));
  ASSERT_GE(length, sizeof(Translation));
  EXPECT_EQ(translation->language, 0x0804);  // Chinese (PRC)
  EXPECT_EQ(translation->codePage, 936);

  struct Value {
    const wchar_t* name;
    const wchar_t* text;
  };
  const Value values[] = {
      {L"ProductName", L"报价单图表制作器"},
      {L"FileDescription", L"把一个文件夹的商品图片做成报价单表格"},
      {L"CompanyName", L"Drovik工作室"},
      {L"FileVersion", L"1.0.0.0"},
      {L"ProductVersion", L"1.0.0.0"},
      {L"OriginalFilename", L"pricelist.exe"},
  };
  for (const Value& v : values) {
    wchar_t* text = nullptr;
    UINT chars = 0;
    std::wstring path = std::wstring(L"\\StringFileInfo\\080403a8\\") + v.name;
    ASSERT_TRUE(query(data.data(), path.c_str(), reinterpret_cast<LPVOID*>(&text), &chars)) << path;
    EXPECT_EQ(std::wstring(text), v.text) << path;
  }

  VS_FIXEDFILEINFO* fixed = nullptr;
  ASSERT_TRUE(query(data.data(), L"\\", reinterpret_cast<LPVOID*>(&fixed), &length));
  EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(0, 1));
  EXPECT_EQ(fixed->dwFileVersionLS, 0u);
  EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(0, 1));
  FreeLibrary(version);
}

}  // namespace
