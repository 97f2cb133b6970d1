// What the pictures of the list are drawn with, as Windows 7 has it: GDI for the text and the
// table's lines on a 32-bit device-independent bitmap, WIC for reading the photos and writing
// JPEG. Each object belongs to the thread that made it.
#pragma once

#include <windows.h>
#include <wincodec.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/win/handles.h"
#include "pricelist/earlier/list_reading.h"

namespace app::pictures {

// The Windows 7 imaging factory (CLSID_WICImagingFactory1). Windows 8's (…2) is refused by
// Windows 7, and Wine takes either.
inline constexpr GUID windows7ImagingFactory = {0xcacaf262, 0x9370, 0x4615, {0xa1, 0x3b, 0x9f, 0x55, 0x39, 0xda, 0x4c, 0x0a}};

// A white picture in memory that GDI draws on: 32 bits a pixel, top row first, blue green red and
// a byte GDI leaves alone.
class Canvas {
 public:
  Canvas(int width, int height);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  explicit operator bool() const { return bits_ != nullptr; }
  int width() const { return width_; }
  int height() const { return height_; }
  HDC dc() const { return dc_.h; }
  // The pixels, once GDI has finished drawing (GdiFlush).
  std::uint8_t* row(int y);
  void fill(int x, int y, int cx, int cy, COLORREF colour);
  // Another canvas's pixels at x, y (those that fall inside).
  void put(Canvas& other, int x, int y);

 private:
  int width_, height_;
  win::MemoryDc dc_;
  win::GdiObject<HBITMAP> bitmap_;  // after the DC: it goes first, once the DC let go of it
  HGDIOBJ old_ = nullptr;
  std::uint8_t* bits_ = nullptr;
};

// An area average: every pixel of the smaller picture the mean of the part of the larger one it
// covers. Rows of the source go in one by one, rows of the result come out as soon as they are
// whole. Never larger than the source.
class AreaScaler {
 public:
  AreaScaler(int sourceWidth, int sourceHeight, int width, int height);
  // One source row of pixels of 3 or 4 bytes, blue green red first; with 4 and `premultiplied`,
  // the fourth byte is the coverage and the rest stands over white, else it is ignored. The rows
  // of the result go into the canvas at x, y as they are finished.
  void add(const std::uint8_t* pixels, int bytesPerPixel, bool premultiplied, Canvas& into, int x, int y);

 private:
  void emit(Canvas& into, int x, int y);
  int sw_, sh_, dw_, dh_;
  std::vector<int> column_;        // per source column: the first result column it falls in
  std::vector<float> columnPart_;  // the share of it that falls there
  std::vector<float> line_, current_, next_;
  int sourceRow_ = 0, row_ = 0;
};

// A photo of the folder, read by WIC and scaled into a canvas, upright: a phone stores its photos
// as the camera took them and says in their EXIF orientation how they are to be turned.
class PhotoReader {
 public:
  explicit PhotoReader(IWICImagingFactory* factory) : factory_(factory) {}
  struct Opened {
    int width = 0, height = 0;  // upright
  };
  // Opens the picture; nothing when it is missing or cannot be read.
  std::optional<Opened> open(const std::wstring& path);
  // The picture opened last, drawn upright at x, y at that size, keeping nothing of it afterwards.
  bool draw(Canvas& into, int x, int y, int width, int height);
  void close();

 private:
  bool scale(Canvas& into, int x, int y, int width, int height);
  IWICImagingFactory* factory_;
  win::ComPtr<IWICBitmapDecoder> decoder_;
  win::ComPtr<IWICBitmapFrameDecode> frame_;
  Opened stored_;       // as the file holds it
  int orientation_ = 1;  // EXIF's: 1 upright, 2 to 8 mirrored or turned
};

// A JPEG's EXIF orientation (1 to 8) as its Exif segment holds it, from the first bytes of the
// file; 1 when it has none.
int exifOrientation(std::string_view jpeg);

// A JPEG made in memory, its size known before anything is written.
class JpegWriter {
 public:
  explicit JpegWriter(IWICImagingFactory* factory) : factory_(factory) {}
  // quality from 0 to 1.
  bool begin(int width, int height, float quality);
  // The next rows, 4 bytes a pixel as a canvas holds them.
  bool write(const std::uint8_t* rows, int count, int stride);
  std::optional<std::string> finish();

  // A whole canvas, or its top `height` rows.
  static std::optional<std::string> encode(IWICImagingFactory* factory, Canvas& canvas, int height, float quality);

 private:
  IWICImagingFactory* factory_;
  int width_ = 0;
  win::ComPtr<IStream> stream_;
  win::ComPtr<IWICBitmapEncoder> encoder_;
  win::ComPtr<IWICBitmapFrameEncode> frame_;
  std::vector<std::uint8_t> bgr_;
};

// Bands of a JPEG this program wrote, read back, for the long picture.
class PageReader {
 public:
  explicit PageReader(IWICImagingFactory* factory) : factory_(factory) {}
  bool open(const std::wstring& path);
  // Rows from `y` on, `count` of them, 4 bytes a pixel, into the writer.
  bool copy(int y, int count, JpegWriter& to);
  int width() const { return width_; }

 private:
  IWICImagingFactory* factory_;
  win::ComPtr<IWICBitmapDecoder> decoder_;
  win::ComPtr<IWICFormatConverter> pixels_;
  int width_ = 0, height_ = 0;
  std::vector<std::uint8_t> band_;
};

// Text in the sizes and looks of the pictures, on one canvas's device context.
struct TextLook {
  int pixels;       // the characters' height
  bool bold;        // the seller's bold adds to it
  COLORREF colour;  // where the seller set none
};

class Fonts {
 public:
  HFONT get(int pixels, bool bold);

 private:
  struct Made {
    int pixels;
    bool bold;
    win::GdiObject<HFONT> font;
  };
  std::vector<Made> made_;
};

// Runs laid out in lines of at most `width` pixels: broken between Chinese characters and at
// spaces, a word longer than a line broken where it must; nothing is ever cut off.
struct Laid {
  struct Piece {
    int x, line;
    std::wstring text;
    HFONT font;
    COLORREF colour;
  };
  std::vector<Piece> pieces;
  int lines = 0;
  int lineHeight = 0;
  int widest = 0;
  int height() const { return lines * lineHeight; }
};
Laid layOut(HDC dc, Fonts& fonts, const pricelist::Runs& runs, const TextLook& look, int width);
// The narrowest and the natural width of the runs: the widest piece that cannot be broken (a
// long word counts at most `longest`), and the widest line unbroken.
struct Widths {
  int least = 0, natural = 0;
};
Widths measure(HDC dc, Fonts& fonts, const pricelist::Runs& runs, const TextLook& look, int longest);
void draw(HDC dc, const Laid& laid, int x, int y);
// Centred in `width`.
void drawCentred(HDC dc, const Laid& laid, int x, int y, int width);

}  // namespace app::pictures
