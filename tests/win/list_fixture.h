// A folder of pictures of known solid colours with a price list filled in for them, and the
// pictures the program draws of it read back: shared by the tests of the pictures of the list and
// the Wine benchmark.
#pragma once

#include <windows.h>
#include <wincodec.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "app/win/handles.h"
#include "tests/expected_page.h"
#include "tests/win/driver.h"

namespace list_fixture {

// A picture of the pixels (0xRRGGBB at x, y) in the container (GUID_ContainerFormatJpeg, Png, Bmp,
// Tiff, Gif: of one colour, that at 0, 0), through WIC.
inline bool writePixels(const std::wstring& path, const GUID& container, int width, int height,
                        const std::function<std::uint32_t(int x, int y)>& pixel) {
  app::win::ComScope com;
  IWICImagingFactory* factory = nullptr;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory))))
    return false;
  IWICStream* stream = nullptr;
  IWICBitmapEncoder* encoder = nullptr;
  IWICBitmapFrameEncode* frame = nullptr;
  IPropertyBag2* options = nullptr;
  bool ok = SUCCEEDED(factory->CreateStream(&stream)) &&
            SUCCEEDED(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE)) &&
            SUCCEEDED(factory->CreateEncoder(container, nullptr, &encoder)) &&
            SUCCEEDED(encoder->Initialize(stream, WICBitmapEncoderNoCache)) &&
            SUCCEEDED(encoder->CreateNewFrame(&frame, &options)) && SUCCEEDED(frame->Initialize(options)) &&
            SUCCEEDED(frame->SetSize(static_cast<UINT>(width), static_cast<UINT>(height)));
  WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
  ok = ok && SUCCEEDED(frame->SetPixelFormat(&format));
  // GIF takes a palette of the one colour and nothing else.
  bool indexed = ok && IsEqualGUID(format, GUID_WICPixelFormat8bppIndexed);
  if (indexed) {
    IWICPalette* palette = nullptr;
    WICColor colours[] = {0xFF000000u | pixel(0, 0), 0xFFFFFFFFu};
    ok = SUCCEEDED(factory->CreatePalette(&palette)) && SUCCEEDED(palette->InitializeCustom(colours, 2)) &&
         SUCCEEDED(frame->SetPalette(palette));
    if (palette) palette->Release();
  } else {
    ok = ok && IsEqualGUID(format, GUID_WICPixelFormat24bppBGR);
  }
  if (ok) {
    std::vector<BYTE> row(static_cast<std::size_t>(width) * (indexed ? 1 : 3));
    for (int y = 0; ok && y < height; ++y) {
      for (int x = 0; !indexed && x < width; ++x) {
        std::uint32_t rgb = pixel(x, y);
        row[x * 3] = rgb & 0xFF;
        row[x * 3 + 1] = (rgb >> 8) & 0xFF;
        row[x * 3 + 2] = (rgb >> 16) & 0xFF;
      }
      ok = SUCCEEDED(frame->WritePixels(1, static_cast<UINT>(row.size()), static_cast<UINT>(row.size()), row.data()));
    }
    ok = ok && SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
  }
  for (IUnknown* u : std::initializer_list<IUnknown*>{options, frame, encoder, stream, factory})
    if (u) u->Release();
  return ok;
}

// A solid picture of the colour (0xRRGGBB).
inline bool writePicture(const std::wstring& path, const GUID& container, int width, int height, std::uint32_t rgb) {
  return writePixels(path, container, width, height, [rgb](int, int) { return rgb; });
}

// The JPEG with an Exif segment that holds an orientation (tag 274, 1 to 8) in the byte order
// given, right after the JFIF segment, as cameras and phones write it.
inline std::string withOrientation(std::string jpeg, int orientation, bool bigEndian) {
  std::string tiff = bigEndian ? std::string("MM\0*", 4) : std::string("II*\0", 4);
  auto put = [&](unsigned value, int bytes) {
    for (int i = 0; i < bytes; ++i) tiff += static_cast<char>(value >> (8 * (bigEndian ? bytes - 1 - i : i)) & 0xFF);
  };
  put(8, 4);                      // the first directory, right after the header
  put(1, 2);                      // one entry:
  put(274, 2), put(3, 2), put(1, 4);  // the orientation, one SHORT,
  put(static_cast<unsigned>(orientation), 2), put(0, 2);  // its value in the entry
  put(0, 4);                      // no next directory
  std::string segment = std::string("\xFF\xE1", 2) + static_cast<char>((tiff.size() + 8) >> 8) +
                        static_cast<char>((tiff.size() + 8) & 0xFF) + std::string("Exif\0\0", 6) + tiff;
  std::size_t at = 2;
  if (jpeg.size() > 6 && static_cast<unsigned char>(jpeg[2]) == 0xFF && static_cast<unsigned char>(jpeg[3]) == 0xE0)
    at = 4 + (static_cast<unsigned char>(jpeg[4]) << 8 | static_cast<unsigned char>(jpeg[5]));
  return jpeg.insert(at, segment);
}

// A picture read back: 4 bytes a pixel, blue green red first.
struct Decoded {
  int width = 0, height = 0;
  std::vector<BYTE> pixels;
  std::uint32_t at(int x, int y) const {
    const BYTE* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
    return (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
  }
};
inline std::optional<Decoded> decode(const std::wstring& path) {
  app::win::ComScope com;
  IWICImagingFactory* factory = nullptr;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory))))
    return std::nullopt;
  IWICBitmapDecoder* decoder = nullptr;
  IWICBitmapFrameDecode* frame = nullptr;
  IWICFormatConverter* converter = nullptr;
  Decoded d;
  UINT w = 0, h = 0;
  bool ok = SUCCEEDED(factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ,
                                                         WICDecodeMetadataCacheOnDemand, &decoder)) &&
            SUCCEEDED(decoder->GetFrame(0, &frame)) && SUCCEEDED(frame->GetSize(&w, &h)) &&
            SUCCEEDED(factory->CreateFormatConverter(&converter)) &&
            SUCCEEDED(converter->Initialize(frame, GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr,
                                            0.0, WICBitmapPaletteTypeMedianCut));
  if (ok) {
    d.width = static_cast<int>(w);
    d.height = static_cast<int>(h);
    d.pixels.resize(static_cast<std::size_t>(w) * h * 4);
    ok = SUCCEEDED(converter->CopyPixels(nullptr, w * 4, static_cast<UINT>(d.pixels.size()), d.pixels.data()));
  }
  for (IUnknown* u : std::initializer_list<IUnknown*>{converter, frame, decoder, factory})
    if (u) u->Release();
  if (!ok) return std::nullopt;
  return d;
}

inline bool alike(std::uint32_t a, std::uint32_t b, int slack = 48) {
  for (int shift : {0, 8, 16})
    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > slack) return false;
  return true;
}

// One product row of the page: its picture (none: the file is missing), and its texts.
struct Product {
  std::wstring file;
  const GUID* container;  // nullptr: no such file in the folder
  int width, height;
  std::uint32_t colour;
  std::string name, price, stock;  // GBK, as the page holds them
};

inline std::string gbk(const std::wstring& text) {
  int n = WideCharToMultiByte(936, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? n : 0, '\0');
  if (n > 0) WideCharToMultiByte(936, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

// The page the program writes, filled in as a seller fills it: a title above and a note below
// the table, an added column 库存, names and prices, the header as the program writes it.
inline std::string filledPage(const std::vector<Product>& products, const std::string& title = "2027 春季新品报价单",
                              const std::string& note = "备注：以上价格均含运费，量大从优。") {
  std::string header = expected_page::header;
  header.replace(header.find("  </tr>"), 0, "    <td>库存</td>\r\n");
  header.replace(header.find(" \r\n<table"), 1, "<p><b>" + title + "</b></p>\r\n");
  std::string page = header;
  int number = 1;
  for (const Product& p : products) {
    std::string row = expected_page::row(std::to_string(number++), gbk(p.file), p.name, p.price);
    row.replace(row.rfind("  </tr>"), 0, "    <td>" + p.stock + "</td>\r\n");
    page += row;
  }
  return page + "</table>\r\n<p>" + note + "</p>\r\n</body>\r\n</html>";
}

inline bool writeProducts(const std::wstring& folder, const std::vector<Product>& products) {
  for (const Product& p : products)
    if (p.container && !writePicture(folder + L"\\" + p.file, *p.container, p.width, p.height, p.colour)) return false;
  return true;
}

}  // namespace list_fixture
