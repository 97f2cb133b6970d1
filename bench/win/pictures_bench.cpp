// The pictures of the list over large folders of photos: the real pricelist.exe, driven from
// outside, against the floor of decoding those photos alone with WIC (Wine's decoders read each
// photo whole; Windows' JPEG decoder can scale while it decodes, Wine's cannot).
//
//   pictures_bench.exe [--runs K] [ROWSxWIDTHxHEIGHT...]   default: 100x4000x3000 1000x1600x1200, 1 run
//
// For each folder: the time from the click on 生成报价单图片 to the message that they are made,
// against the decode of every photo (median of the runs); the program's peak working set beside
// its working set before the click and the size of one decoded photo; and the longest a message
// sent to the window took to be answered meanwhile. The folders are kept beside this program
// ("报价单图片-ROWS-WIDTHxHEIGHT") and made when missing.
#include <windows.h>
#include <psapi.h>
#include <wincodec.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "tests/win/list_fixture.h"
#include "tests/win/program_steps.h"

namespace {

constexpr DWORD runLimitMs = 60 * 60 * 1000;

double nowMs() {
  static const double ticksPerMs = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return double(f.QuadPart) / 1000.0;
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return double(t.QuadPart) / ticksPerMs;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

struct Size {
  int rows, width, height;
};

std::wstring photoName(int i) {
  wchar_t name[32];
  swprintf(name, 32, L"IMG_%04d.jpg", i);
  return name;
}

// A photo-like JPEG: gradients and a fine texture, which cost a decoder what a photo costs.
bool writePhoto(IWICImagingFactory* factory, const std::wstring& path, int width, int height, int seed) {
  IWICStream* stream = nullptr;
  IWICBitmapEncoder* encoder = nullptr;
  IWICBitmapFrameEncode* frame = nullptr;
  IPropertyBag2* options = nullptr;
  bool ok = SUCCEEDED(factory->CreateStream(&stream)) && SUCCEEDED(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE)) &&
            SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatJpeg, nullptr, &encoder)) &&
            SUCCEEDED(encoder->Initialize(stream, WICBitmapEncoderNoCache)) &&
            SUCCEEDED(encoder->CreateNewFrame(&frame, &options)) && SUCCEEDED(frame->Initialize(options)) &&
            SUCCEEDED(frame->SetSize(static_cast<UINT>(width), static_cast<UINT>(height)));
  WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
  ok = ok && SUCCEEDED(frame->SetPixelFormat(&format)) && IsEqualGUID(format, GUID_WICPixelFormat24bppBGR);
  std::vector<BYTE> row(static_cast<std::size_t>(width) * 3);
  for (int y = 0; ok && y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      unsigned texture = (static_cast<unsigned>(x * 7 + y * 13 + seed * 31) ^ static_cast<unsigned>(x * y)) & 0x3F;
      row[x * 3] = static_cast<BYTE>((x * 255 / width + texture) & 0xFF);
      row[x * 3 + 1] = static_cast<BYTE>((y * 255 / height + seed * 40) & 0xFF);
      row[x * 3 + 2] = static_cast<BYTE>(((x + y) * 128 / (width + height) + texture * 2) & 0xFF);
    }
    ok = SUCCEEDED(frame->WritePixels(1, static_cast<UINT>(row.size()), static_cast<UINT>(row.size()), row.data()));
  }
  ok = ok && SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
  for (IUnknown* u : std::initializer_list<IUnknown*>{options, frame, encoder, stream})
    if (u) u->Release();
  return ok;
}

std::wstring folderOf(const Size& s) {
  return driver::exeFolder() + L"报价单图片-" + std::to_wstring(s.rows) + L"-" + std::to_wstring(s.width) + L"x" +
         std::to_wstring(s.height);
}

bool makeFolder(IWICImagingFactory* factory, const Size& s) {
  std::wstring folder = folderOf(s);
  std::vector<list_fixture::Product> products;
  for (int i = 1; i <= s.rows; ++i)
    products.push_back({photoName(i), &GUID_ContainerFormatJpeg, s.width, s.height, 0, "商品" + std::to_string(i) + " 夏季新款",
                        std::to_string(10 + i % 90) + "元", std::to_string(i % 7)});
  CreateDirectoryW(folder.c_str(), nullptr);
  // The photos are made once; the page again each time (it is small).
  std::wstring last = folder + L"\\" + photoName(s.rows);
  if (!driver::exists(last)) {
    std::fprintf(stderr, "making %d photos of %dx%d\n", s.rows, s.width, s.height);
    for (int i = 1; i <= s.rows; ++i)
      if (!driver::exists(folder + L"\\" + photoName(i)) && !writePhoto(factory, folder + L"\\" + photoName(i), s.width, s.height, i))
        return false;
  }
  driver::writeBytes(folder + L"\\报价单.html", list_fixture::filledPage(products));
  return true;
}

// The floor: every photo of the folder decoded by WIC into memory, one after the other.
double decodeFloorMs(IWICImagingFactory* factory, const Size& s) {
  std::vector<BYTE> band;
  double start = nowMs();
  for (int i = 1; i <= s.rows; ++i) {
    IWICBitmapDecoder* decoder = nullptr;
    IWICBitmapFrameDecode* frame = nullptr;
    UINT w = 0, h = 0;
    if (SUCCEEDED(factory->CreateDecoderFromFilename((folderOf(s) + L"\\" + photoName(i)).c_str(), nullptr, GENERIC_READ,
                                                     WICDecodeMetadataCacheOnDemand, &decoder)) &&
        SUCCEEDED(decoder->GetFrame(0, &frame)) && SUCCEEDED(frame->GetSize(&w, &h))) {
      UINT stride = w * 3;
      band.resize(static_cast<std::size_t>(stride) * 32);
      for (UINT y = 0; y < h; y += 32) {
        WICRect r{0, static_cast<INT>(y), static_cast<INT>(w), static_cast<INT>(std::min<UINT>(32, h - y))};
        frame->CopyPixels(&r, stride, static_cast<UINT>(band.size()), band.data());
      }
    }
    if (frame) frame->Release();
    if (decoder) decoder->Release();
  }
  return nowMs() - start;
}

struct Run {
  double ms = 0, worstAnswerMs = 0;
  SIZE_T idle = 0, peak = 0;
  bool ok = false;
};

Run runProgram(const Size& s) {
  Run run;
  std::wstring folder = folderOf(s);
  driver::ShellHook shell;
  driver::Process program(driver::exeFolder() + L"pricelist.exe", {});
  if (!program.started()) return run;
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, program.id());
  HWND window = driver::waitForMainWindow(program.id());
  if (!window || !process) return run;
  auto memory = [&] {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(process, &counters, sizeof counters);
    return counters;
  };
  HWND field = driver::descendant(window, [](HWND w) { return driver::classOf(w) == L"Edit"; });
  HWND button = driver::descendantWithText(window, L"生成报价单图片");
  if (!field || !button) return run;
  SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(folder.c_str()));
  DWORD_PTR ignored;
  SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 20000, &ignored);
  run.idle = memory().WorkingSetSize;
  double start = nowMs();
  PostMessageW(button, BM_CLICK, 0, 0);
  HWND box = nullptr;
  while (!(box = driver::shownMessageBox(program.id()))) {
    if (nowMs() - start > runLimitMs) return run;
    // A message sent to the window meanwhile, as another program's would be.
    double asked = nowMs();
    SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 20000, &ignored);
    run.worstAnswerMs = std::max(run.worstAnswerMs, nowMs() - asked);
    Sleep(20);
  }
  run.ms = nowMs() - start;
  std::wstring said;
  driver::waitFor([&] { return !(said = driver::messageText(box)).empty(); });
  run.ok = said.starts_with(L"报价单图片做好了");
  run.peak = memory().PeakWorkingSetSize;
  driver::pressButton(box, IDOK);
  PostMessageW(window, WM_CLOSE, 0, 0);
  program.wait();
  CloseHandle(process);
  return run;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  int runs = 1;
  std::vector<Size> sizes;
  for (int i = 1; i < argc; ++i) {
    std::wstring a = argv[i];
    if (a == L"--runs" && i + 1 < argc) {
      runs = std::max(1, _wtoi(argv[++i]));
      continue;
    }
    Size s{};
    if (swscanf(argv[i], L"%dx%dx%d", &s.rows, &s.width, &s.height) == 3) sizes.push_back(s);
  }
  if (sizes.empty()) sizes = {{100, 4000, 3000}, {1000, 1600, 1200}};
  app::win::ComScope com;
  IWICImagingFactory* factory = nullptr;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory)))) return 1;
  std::printf("%-18s %12s %12s %7s %12s %12s %14s %12s\n", "rows x photo", "decode only", "program", "ratio", "idle WS",
              "peak WS", "one photo", "worst answer");
  int rc = 0;
  for (const Size& s : sizes) {
    if (!makeFolder(factory, s)) {
      std::fprintf(stderr, "could not make the folder of %d photos\n", s.rows);
      return 1;
    }
    std::vector<double> floors, times, answers;
    Run last;
    for (int r = 0; r < runs; ++r) {
      floors.push_back(decodeFloorMs(factory, s));
      Run run = runProgram(s);
      if (!run.ok) {
        std::fprintf(stderr, "the program's run over %d photos failed\n", s.rows);
        rc = 1;
        break;
      }
      times.push_back(run.ms);
      answers.push_back(run.worstAnswerMs);
      last = run;
    }
    if (times.empty()) continue;
    double floor = median(floors), time = median(times);
    char label[32];
    std::snprintf(label, sizeof label, "%d x %dx%d", s.rows, s.width, s.height);
    std::printf("%-18s %9.0f ms %9.0f ms %7.2f %9.0f MB %9.0f MB %11.0f MB %9.0f ms\n", label, floor, time, time / floor,
                last.idle / 1e6, last.peak / 1e6, double(s.width) * s.height * 4 / 1e6, *std::max_element(answers.begin(), answers.end()));
    std::fflush(stdout);
  }
  factory->Release();
  return rc;
}
