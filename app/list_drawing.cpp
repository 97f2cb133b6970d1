/*
 * Draws pictures and wrapped text into 32-bit memory bitmaps and turns rows of pixels into JPEG
 * bytes. PhotoReader decodes a picture, passes its rows in bands through AreaScaler and turns the
 * small result as its Exif orientation asks. For text, unitsOf cuts the runs into units that stay
 * together, layOut places these on lines, measure finds the widths they need, and the draw
 * functions put out what layOut made. JpegWriter takes rows from a Canvas or, through PageReader,
 * from a picture file, in the order begin, write, finish. A laid-out text holds font handles that
 * belong to Fonts, which must outlive it.
 */
#include "app/list_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <wincodecsdk.h>

namespace app::pictures {

// The DIB section gives GDI and the pixel code the same memory: text is drawn through dc_,
// pictures are written through bits_. If either handle cannot be made, the constructor returns
// before bits_ is set, so a canvas has to be tested before its rows are used.
Canvas::Canvas(int width, int height) : width_(width), height_(height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  dc_ = win::MemoryDc{CreateCompatibleDC(nullptr)};
  void* bits = nullptr;
  if (dc_) bitmap_ = win::GdiObject<HBITMAP>{CreateDIBSection(dc_.h, &info, DIB_RGB_COLORS, &bits, nullptr, 0)};
  if (!bitmap_) return;
  old_ = SelectObject(dc_.h, bitmap_.h);
  bits_ = static_cast<std::uint8_t*>(bits);
  // White paper: the picture and JPEG code reads the first three bytes of a pixel as blue, green
  // and red, and text is drawn transparently over them.
  std::memset(bits_, 0xFF, static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  SetBkMode(dc_.h, TRANSPARENT);
}

Canvas::~Canvas() {
  // GDI does not delete a bitmap that is still selected into a DC, so the DC gets its first bitmap
  // back before the members release theirs.
  if (old_) SelectObject(dc_.h, old_);
}

std::uint8_t* Canvas::row(int y) {
  // GDI may still hold drawing calls back in a batch; they must reach the bitmap before its bytes
  // are read or written directly.
  GdiFlush();
  return bits_ + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) * 4;
}

void Canvas::fill(int x, int y, int cx, int cy, COLORREF colour) {
  RECT r{x, y, x + cx, y + cy};
  win::GdiObject<HBRUSH> brush{CreateSolidBrush(colour)};
  FillRect(dc_.h, &r, brush.h);
}

// Copies the part of `other` that falls inside this canvas. With x = -10, a canvas 100 wide and
// another 50 wide, from is 10 and to is 50, so columns 10 to 49 land in columns 0 to 39.
void Canvas::put(Canvas& other, int x, int y) {
  int from = std::max(0, -x), to = std::min(other.width(), width_ - x);
  if (to <= from) return;
  for (int r = 0; r < other.height(); ++r) {
    if (y + r < 0 || y + r >= height_) continue;
    std::memcpy(row(y + r) + static_cast<std::size_t>(x + from) * 4, other.row(r) + static_cast<std::size_t>(from) * 4,
                static_cast<std::size_t>(to - from) * 4);
  }
}

// Works out once, for each source column, the result column it begins in and the share of it that
// falls there; add() gives the remainder to the next column. That is enough while a source pixel
// touches at most two result columns, as it does when the result is no wider than the source. From
// 3 columns to 2, source column 1 covers 0.667 to 1.333: a third goes to column 0, a third to
// column 1. line_ has one spare column, so the remainder of the last column has a place to go.
AreaScaler::AreaScaler(int sourceWidth, int sourceHeight, int width, int height)
    : sw_(sourceWidth), sh_(sourceHeight), dw_(width), dh_(height), column_(static_cast<std::size_t>(sourceWidth)),
      columnPart_(static_cast<std::size_t>(sourceWidth)), line_(static_cast<std::size_t>(width + 1) * 3),
      current_(static_cast<std::size_t>(width) * 3), next_(static_cast<std::size_t>(width) * 3) {
  double scale = double(width) / sourceWidth;
  for (int s = 0; s < sourceWidth; ++s) {
    double begin = s * scale, end = (s + 1) * scale;
    // Rounding must not push the last source column past the last result column.
    int first = std::min(static_cast<int>(begin), width - 1);
    column_[static_cast<std::size_t>(s)] = first;
    columnPart_[static_cast<std::size_t>(s)] = static_cast<float>(std::min(double(first + 1), end) - begin);
  }
}

// Takes the next source row, top to bottom, and writes a result row into the canvas as soon as its
// last share has arrived. The shares that reach one result pixel add up to 1 across and 1 down, so
// the sums are the averages and nothing is divided at the end. Rows after the last source row are
// ignored.
void AreaScaler::add(const std::uint8_t* pixels, int bytesPerPixel, bool premultiplied, Canvas& into, int x, int y) {
  if (sourceRow_ >= sh_) return;
  std::fill(line_.begin(), line_.end(), 0.0f);
  const float whole = static_cast<float>(double(dw_) / sw_);
  for (int s = 0; s < sw_; ++s) {
    const std::uint8_t* p = pixels + static_cast<std::size_t>(s) * static_cast<std::size_t>(bytesPerPixel);
    float c[3] = {float(p[0]), float(p[1]), float(p[2])};
    // Premultiplied colour over white is the colour plus the white that shows through: at half
    // coverage, alpha 128, a stored 100 becomes 100 + 127 = 227.
    if (premultiplied && bytesPerPixel == 4)
      for (float& v : c) v += 255.0f - p[3];
    std::size_t d = static_cast<std::size_t>(column_[static_cast<std::size_t>(s)]) * 3;
    float first = columnPart_[static_cast<std::size_t>(s)], rest = whole - first;
    for (int k = 0; k < 3; ++k) {
      line_[d + static_cast<std::size_t>(k)] += c[k] * first;
      line_[d + 3 + static_cast<std::size_t>(k)] += c[k] * rest;
    }
  }
  // The rows of the result this source row falls in, and the share of it each takes.
  double scale = double(dh_) / sh_, begin = sourceRow_ * scale, end = (sourceRow_ + 1) * scale;
  ++sourceRow_;
  // row_ is the result row being gathered in current_; what reaches beyond its lower edge is
  // gathered in next_ for the row after it.
  float first = static_cast<float>(std::min(double(row_ + 1), end) - begin);
  float rest = static_cast<float>(end - begin) - first;
  for (std::size_t i = 0; i < current_.size(); ++i) {
    current_[i] += line_[i] * first;
    next_[i] += line_[i] * rest;
  }
  // The tolerance takes an end that rounding left just short of the edge as having reached it;
  // otherwise the row would wait for another source row and come out late. The last source row
  // puts its result row out in any case.
  if (end >= row_ + 1 - 1e-9 || sourceRow_ == sh_) emit(into, x, y);
  // A last source row can reach into one more result row: from 1 row to 2 it gives a full share to
  // both, and the second is put out here.
  if (sourceRow_ == sh_ && row_ < dh_) emit(into, x, y);
}

// Rounds the gathered row into the canvas and makes next_ the current one, with a cleared buffer
// behind it. The fourth byte of a pixel is left as it is. Columns are not clipped here, so the
// caller's rectangle has to lie within the canvas.
void AreaScaler::emit(Canvas& into, int x, int y) {
  if (row_ >= dh_) return;
  std::uint8_t* out = into.row(y + row_) + static_cast<std::size_t>(x) * 4;
  for (int d = 0; d < dw_; ++d)
    for (int k = 0; k < 3; ++k) {
      float v = current_[static_cast<std::size_t>(d) * 3 + static_cast<std::size_t>(k)];
      out[d * 4 + k] = static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
    }
  std::swap(current_, next_);
  std::fill(next_.begin(), next_.end(), 0.0f);
  ++row_;
}

namespace {

// The start of a file: as much as an Exif segment can take, after the JPEG's first marker.
std::string firstBytes(const std::wstring& path) {
  std::string bytes(2 + 4 + 65535, '\0');
  win::FileHandle file{CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, 0, nullptr)};
  DWORD got = 0;
  // A file that cannot be opened or read gives an empty string, which exifOrientation takes as
  // upright; a shorter file gives the bytes it has.
  if (!file || !ReadFile(file.h, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr)) got = 0;
  bytes.resize(got);
  return bytes;
}

// The orientation of a JPEG frame through WIC's metadata ("/app1/ifd/{ushort=274}", as Windows 7's
// WIC has it); where the decoder lists no metadata of the file at all (Wine's JPEG decoder lists
// none), from the file's Exif segment.
int orientationOf(IWICBitmapDecoder* decoder, IWICBitmapFrameDecode* frame, const std::wstring& path) {
  GUID container{};
  if (FAILED(decoder->GetContainerFormat(&container)) || !IsEqualGUID(container, GUID_ContainerFormatJpeg)) return 1;
  win::ComPtr<IWICMetadataQueryReader> query;
  if (SUCCEEDED(frame->GetMetadataQueryReader(query.out()))) {
    PROPVARIANT value;
    PropVariantInit(&value);
    HRESULT found = query->GetMetadataByName(L"/app1/ifd/{ushort=274}", &value);
    int orientation = SUCCEEDED(found) && value.vt == VT_UI2 ? value.uiVal : 0;
    PropVariantClear(&value);
    // A tag that was found settles the matter, even with a value outside 1 to 8, which counts as
    // upright.
    if (SUCCEEDED(found)) return orientation >= 1 && orientation <= 8 ? orientation : 1;
  }
  win::ComPtr<IWICMetadataBlockReader> blocks;
  UINT count = 0;
  // If the decoder does list metadata blocks, the failed query above means the tag is absent, and
  // the file need not be read again.
  if (FAILED(frame->QueryInterface(IID_PPV_ARGS(blocks.out()))) || FAILED(blocks->GetCount(&count)) || count > 0) return 1;
  return exifOrientation(firstBytes(path));
}

}  // namespace

// Walks the segments from the start of the JPEG to its first Exif segment and returns the
// orientation there, 1 to 8. Whatever is missing, cut short or out of range gives 1, the picture
// as stored.
int exifOrientation(std::string_view jpeg) {
  auto byte = [&](std::size_t at) { return static_cast<unsigned>(static_cast<unsigned char>(jpeg[at])); };
  if (jpeg.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8) return 1;
  // The segments before the picture's data, one after another.
  std::size_t at = 2;
  while (at + 4 <= jpeg.size() && byte(at) == 0xFF) {
    unsigned marker = byte(at + 1);
    if (marker == 0xFF) {  // a fill byte
      ++at;
      continue;
    }
    // Start of scan or end of image: no more header segments follow.
    if (marker == 0xDA || marker == 0xD9) return 1;
    // The length is big-endian whatever the Exif data uses, and counts its own two bytes but not
    // the marker's. A length of 00 10 is 16, so the next segment begins 18 bytes further on.
    std::size_t length = byte(at + 2) << 8 | byte(at + 3);
    if (length < 2 || at + 2 + length > jpeg.size()) return 1;
    // The least useful length is 16: its own two bytes, the six of the Exif signature and a TIFF
    // header of eight. Another kind of APP1 segment, such as XMP, lacks the signature and is
    // passed over.
    if (marker == 0xE1 && length >= 2 + 6 + 8 && jpeg.substr(at + 4, 6) == std::string_view("Exif\0\0", 6)) {
      // A TIFF header and its first directory, in the byte order the header names.
      std::string_view tiff = jpeg.substr(at + 10, length - 8);
      // The lengths are given because the signatures contain null characters, at which a plain
      // literal would end.
      bool big = tiff.starts_with(std::string_view("MM\0*", 4));
      if (!big && !tiff.starts_with(std::string_view("II*\0", 4))) return 1;
      auto u16 = [&](std::size_t i) {
        unsigned a = static_cast<unsigned char>(tiff[i]), b = static_cast<unsigned char>(tiff[i + 1]);
        return big ? a << 8 | b : b << 8 | a;
      };
      auto u32 = [&](std::size_t i) { return big ? std::size_t(u16(i)) << 16 | u16(i + 2) : std::size_t(u16(i + 2)) << 16 | u16(i); };
      // Offsets count from the TIFF header, not from the file's start. The header's eight bytes
      // are known to be there, so reading the offset at 4 stays within them.
      std::size_t directory = u32(4);
      if (directory + 2 > tiff.size()) return 1;
      // Entries are 12 bytes: tag at 0, type at 2, count at 4, value at 8. The walk ends at the
      // stated number of entries or where the segment ends, whichever comes first.
      for (std::size_t n = u16(directory), e = directory + 2; n > 0 && e + 12 <= tiff.size(); --n, e += 12) {
        // Tag 274, one SHORT, its value in the entry itself.
        if (u16(e) != 274) continue;
        // A SHORT fills the first two of the four value bytes in either byte order, so it is read
        // with u16: 00 06 00 00 in a big-endian file is 6.
        unsigned value = u16(e + 2) == 3 && u32(e + 4) == 1 ? u16(e + 8) : 1;
        return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
      }
      return 1;
    }
    at += 2 + length;
  }
  return 1;
}

// Returns the size as shown, not as stored: a photo stored 4000 by 3000 with orientation 6 opens
// as 3000 by 4000. The decoder and frame stay open for draw() until close() or the next open().
std::optional<PhotoReader::Opened> PhotoReader::open(const std::wstring& path) {
  close();
  if (FAILED(factory_->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand,
                                                 decoder_.out())))
    return std::nullopt;
  UINT width = 0, height = 0;
  if (FAILED(decoder_->GetFrame(0, frame_.out())) || FAILED(frame_->GetSize(&width, &height)) || width == 0 ||
      height == 0 || width > 65535 || height > 65535) {
    close();
    return std::nullopt;
  }
  stored_ = {static_cast<int>(width), static_cast<int>(height)};
  orientation_ = orientationOf(decoder_.p, frame_.p, path);
  return orientation_ >= 5 ? Opened{stored_.height, stored_.width} : stored_;
}

void PhotoReader::close() {
  frame_.reset();
  decoder_.reset();
}

// Width and height are those of the picture as shown, after any turn. False means that nothing is
// open or that decoding failed; a failure part of the way may leave rows already drawn in the
// canvas.
bool PhotoReader::draw(Canvas& into, int x, int y, int width, int height) {
  if (!frame_.p) return false;
  if (orientation_ == 1) return scale(into, x, y, width, height);
  // Scaled as stored, then turned: the turn moves the few pixels of the result, not the photo's.
  const bool across = orientation_ >= 5;  // rows become columns
  // For a quarter turn the temporary canvas has its sides exchanged, so a result of 300 by 400 is
  // first scaled to 400 by 300.
  Canvas stored(across ? height : width, across ? width : height);
  if (!stored || !scale(stored, 0, 0, stored.width(), stored.height())) return false;
  const std::uint8_t* from = stored.row(0);
  const std::size_t stride = static_cast<std::size_t>(stored.width()) * 4;
  for (int dy = 0; dy < height; ++dy) {
    std::uint8_t* to = into.row(y + dy) + static_cast<std::size_t>(x) * 4;
    for (int dx = 0; dx < width; ++dx) {
      // The stored pixel shown at dx, dy.
      int sx = dx, sy = dy;
      // Orientations 2 to 4 mirror or turn within the same sides; 5 to 8 exchange the axes, so sx
      // comes from dy. With 6, the shown top right corner, dx = width - 1 and dy = 0, takes stored
      // pixel 0, 0: a quarter turn clockwise.
      switch (orientation_) {
        case 2: sx = width - 1 - dx; break;
        case 3: sx = width - 1 - dx, sy = height - 1 - dy; break;
        case 4: sy = height - 1 - dy; break;
        case 5: sx = dy, sy = dx; break;
        case 6: sx = dy, sy = width - 1 - dx; break;
        case 7: sx = height - 1 - dy, sy = width - 1 - dx; break;
        case 8: sx = height - 1 - dy, sy = dx; break;
      }
      std::memcpy(to + dx * 4, from + static_cast<std::size_t>(sy) * stride + static_cast<std::size_t>(sx) * 4, 4);
    }
  }
  return true;
}

bool PhotoReader::scale(Canvas& into, int x, int y, int width, int height) {
  // A JPEG's own pixels are read as they are; every other kind through a converter, whose result
  // is premultiplied by its coverage and stands over white.
  WICPixelFormatGUID format{};
  bool bgr = SUCCEEDED(frame_->GetPixelFormat(&format)) && IsEqualGUID(format, GUID_WICPixelFormat24bppBGR);
  win::ComPtr<IWICFormatConverter> converter;
  if (!bgr && (FAILED(factory_->CreateFormatConverter(converter.out())) ||
               FAILED(converter->Initialize(frame_.p, GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr,
                                            0.0, WICBitmapPaletteTypeMedianCut))))
    return false;
  IWICBitmapSource* pixels = bgr ? static_cast<IWICBitmapSource*>(frame_.p) : converter.p;
  const int bytes = bgr ? 3 : 4;
  // In bands: the converted picture is never in memory whole beside the decoded one.
  const int band = 32;
  const UINT stride = static_cast<UINT>(stored_.width * bytes);
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(stride) * band);
  // The scaler keeps its place between rows, so one scaler must see the whole picture, band after
  // band, from the top.
  AreaScaler scaler(stored_.width, stored_.height, width, height);
  for (int top = 0; top < stored_.height; top += band) {
    int count = std::min(band, stored_.height - top);
    WICRect r{0, top, stored_.width, count};
    if (FAILED(pixels->CopyPixels(&r, stride, stride * static_cast<UINT>(count), rows.data()))) return false;
    // The premultiplied flag can be true for both formats, since add() looks at coverage only when
    // a pixel has four bytes.
    for (int k = 0; k < count; ++k) scaler.add(rows.data() + static_cast<std::size_t>(k) * stride, bytes, true, into, x, y);
  }
  return true;
}

// Starts a new JPEG in memory, dropping an unfinished one. The order is WIC's: the encoder needs
// its stream first, and the frame takes its options on Initialize, before size and pixel format.
// After true, write() must supply rows of this width from top to bottom, `height` of them in all.
bool JpegWriter::begin(int width, int height, float quality) {
  width_ = width;
  stream_.reset();
  encoder_.reset();
  frame_.reset();
  // TRUE hands the memory to the stream: it is freed with the last reference to it.
  if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream_.out())) ||
      FAILED(factory_->CreateEncoder(GUID_ContainerFormatJpeg, nullptr, encoder_.out())) ||
      FAILED(encoder_->Initialize(stream_.p, WICBitmapEncoderNoCache)))
    return false;
  win::ComPtr<IPropertyBag2> options;
  if (FAILED(encoder_->CreateNewFrame(frame_.out(), options.out()))) return false;
  PROPBAG2 quality_option{};
  quality_option.pstrName = const_cast<LPOLESTR>(L"ImageQuality");
  VARIANT value{};
  value.vt = VT_R4;  // VT_R8 is refused
  value.fltVal = quality;
  // The result is not checked: an encoder that refuses the option still writes the JPEG, at its
  // own quality.
  options->Write(1, &quality_option, &value);
  if (FAILED(frame_->Initialize(options.p)) || FAILED(frame_->SetSize(static_cast<UINT>(width), static_cast<UINT>(height))))
    return false;
  WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
  // SetPixelFormat may answer with the nearest format the encoder supports instead of failing.
  // write() packs three bytes a pixel, so another format has to count as failure.
  return SUCCEEDED(frame_->SetPixelFormat(&format)) && IsEqualGUID(format, GUID_WICPixelFormat24bppBGR);
}

// Appends rows of four bytes a pixel, dropping the fourth byte. `stride` is the distance in bytes
// between the source rows; the packed rows have no padding.
bool JpegWriter::write(const std::uint8_t* rows, int count, int stride) {
  const std::size_t out = static_cast<std::size_t>(width_) * 3;
  bgr_.resize(out * static_cast<std::size_t>(count));
  for (int r = 0; r < count; ++r) {
    const std::uint8_t* from = rows + static_cast<std::size_t>(r) * static_cast<std::size_t>(stride);
    std::uint8_t* to = bgr_.data() + out * static_cast<std::size_t>(r);
    for (int x = 0; x < width_; ++x) {
      to[x * 3] = from[x * 4];
      to[x * 3 + 1] = from[x * 4 + 1];
      to[x * 3 + 2] = from[x * 4 + 2];
    }
  }
  return SUCCEEDED(frame_->WritePixels(static_cast<UINT>(count), static_cast<UINT>(out),
                                        static_cast<UINT>(bgr_.size()), bgr_.data()));
}

std::optional<std::string> JpegWriter::finish() {
  // The frame has to be committed before the encoder that contains it; only then is the JPEG in
  // the stream complete.
  if (FAILED(frame_->Commit()) || FAILED(encoder_->Commit())) return std::nullopt;
  STATSTG stat{};
  HGLOBAL memory = nullptr;
  if (FAILED(stream_->Stat(&stat, STATFLAG_NONAME)) || FAILED(GetHGlobalFromStream(stream_.p, &memory))) return std::nullopt;
  const void* data = GlobalLock(memory);
  if (!data) return std::nullopt;
  // The size comes from the stream, since the memory block behind it can be larger than what was
  // written. The copy is made before the stream is released, which frees that block.
  std::string bytes(static_cast<const char*>(data), static_cast<std::size_t>(stat.cbSize.QuadPart));
  GlobalUnlock(memory);
  frame_.reset();
  encoder_.reset();
  stream_.reset();
  return bytes;
}

// Encodes the first `height` rows of the canvas, which must have that many. They go in bands of
// 64, so 150 rows are written as 64, 64 and 22.
std::optional<std::string> JpegWriter::encode(IWICImagingFactory* factory, Canvas& canvas, int height, float quality) {
  JpegWriter writer(factory);
  if (!writer.begin(canvas.width(), height, quality)) return std::nullopt;
  const int band = 64;
  for (int top = 0; top < height; top += band)
    if (!writer.write(canvas.row(top), std::min(band, height - top), canvas.width() * 4)) return std::nullopt;
  return writer.finish();
}

// Keeps a converter over the first frame; pixels are fetched when copy() asks for them. The
// converter holds its own reference to the frame, so the local one may go.
bool PageReader::open(const std::wstring& path) {
  decoder_.reset();
  pixels_.reset();
  win::ComPtr<IWICBitmapFrameDecode> frame;
  UINT width = 0, height = 0;
  if (FAILED(factory_->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand,
                                                 decoder_.out())) ||
      FAILED(decoder_->GetFrame(0, frame.out())) || FAILED(frame->GetSize(&width, &height)) ||
      FAILED(factory_->CreateFormatConverter(pixels_.out())) ||
      FAILED(pixels_->Initialize(frame.p, GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                 WICBitmapPaletteTypeMedianCut)))
    return false;
  width_ = static_cast<int>(width);
  height_ = static_cast<int>(height);
  return true;
}

// Passes rows y to y + count - 1 on to a writer that has been begun, whose width must not exceed
// this picture's. Rows beyond the picture's height give false, though earlier bands may already
// have been written.
bool PageReader::copy(int y, int count, JpegWriter& to) {
  const int band = 64;
  const UINT stride = static_cast<UINT>(width_) * 4;
  band_.resize(static_cast<std::size_t>(stride) * band);
  for (int top = y; top < y + count; top += band) {
    int n = std::min(band, y + count - top);
    WICRect r{0, top, width_, n};
    if (top + n > height_ || FAILED(pixels_->CopyPixels(&r, stride, stride * static_cast<UINT>(n), band_.data())) ||
        !to.write(band_.data(), n, static_cast<int>(stride)))
      return false;
  }
  return true;
}

// The same size and weight give the same handle each time. unitsOf and layOut rely on that when
// they compare handles to see whether two pieces of text look alike.
HFONT Fonts::get(int pixels, bool bold) {
  for (const Made& m : made_)
    if (m.pixels == pixels && m.bold == bold) return m.font.h;
  LOGFONTW f{};
  f.lfHeight = -pixels;  // the characters' height, whatever the screen's DPI
  f.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  // A face with Chinese: with this character set every Windows (and Wine) picks one that has it.
  f.lfCharSet = GB2312_CHARSET;
  f.lfOutPrecision = OUT_TT_PRECIS;
  f.lfQuality = ANTIALIASED_QUALITY;  // grey edges: ClearType's colour fringes would show in the JPEG
  constexpr std::wstring_view face = L"微软雅黑";
  // The structure was zeroed, so the name is followed by its terminating null.
  std::copy(face.begin(), face.end(), f.lfFaceName);
  made_.push_back({pixels, bold, win::GdiObject<HFONT>{CreateFontIndirectW(&f)}});
  return made_.back().font.h;
}

namespace {

// Characters a line may break beside without a space. Both halves of a surrogate pair count, so a
// character outside the basic plane is treated like a Chinese one.
bool isWide(wchar_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0xD800 && c <= 0xDFFF);
}
// No line begins with these, and none ends with the opening ones.
bool isClosing(wchar_t c) { return std::wstring_view(L"，。、；：！？）》」』】〉”’…—,.;:!?)]}%").find(c) != std::wstring_view::npos; }
bool isOpening(wchar_t c) { return std::wstring_view(L"（《「『【〈“‘([{￥¥$").find(c) != std::wstring_view::npos; }

// A run's colour has red in its high byte, a COLORREF has it in the low one: 0xFF8000 becomes
// 0x0080FF. A run without a colour takes that of the look.
COLORREF colourOf(const pricelist::TextRun& run, const TextLook& look) {
  if (!run.colour) return look.colour;
  std::uint32_t rgb = *run.colour;
  return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// Leaves `font` selected in the DC, so code that draws afterwards has to select its own.
int widthOf(HDC dc, HFONT font, std::wstring_view text) {
  SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
  return size.cx;
}

// What a line may not be broken inside: a Chinese character with the punctuation that clings to
// it, or a word, each with the spaces after it.
struct Unit {
  struct Part {
    std::wstring text;
    HFONT font;
    COLORREF colour;
    int width = 0;
  };
  // One part for each stretch in the same font and colour, so a word that is half bold is still
  // one unit.
  std::vector<Part> parts;
  // Both are in pixels. The spaces are kept out of `width` so that they can run past the end of a
  // line without sending the unit to the next.
  int width = 0, spaces = 0;
  bool word = false;   // letters and digits: the next one goes on in it
  bool opens = false;  // ends in opening punctuation: the next character clings to it
};
using Paragraph = std::vector<Unit>;

// Cuts the runs into paragraphs at line feeds and these into units, then measures them. "中文，abc
// 12" gives four units: 中, 文 with its comma, abc with the space after it, and 12. Units carry on
// from one run to the next. Even without any text there is one paragraph, an empty one.
std::vector<Paragraph> unitsOf(HDC dc, Fonts& fonts, const pricelist::Runs& runs, const TextLook& look) {
  std::vector<Paragraph> paragraphs(1);
  for (const pricelist::TextRun& run : runs) {
    HFONT font = fonts.get(look.pixels, look.bold || run.bold);
    COLORREF colour = colourOf(run, look);
    const std::u16string& t = run.text;
    for (std::size_t i = 0; i < t.size(); ++i) {
      wchar_t c = static_cast<wchar_t>(t[i]);
      Paragraph& p = paragraphs.back();
      if (c == L'\n') {
        paragraphs.emplace_back();
        continue;
      }
      if (c == L' ' || c == L'\t') {
        // Spaces at the start of a paragraph are dropped, having no unit to follow; a tab counts
        // as one space.
        if (!p.empty()) p.back().spaces += widthOf(dc, font, L" ");
        continue;
      }
      std::wstring one(1, c);
      // A surrogate pair goes in as one character, so it is not split between units.
      if (c >= 0xD800 && c <= 0xDBFF && i + 1 < t.size()) one += static_cast<wchar_t>(t[++i]);
      bool wide = isWide(c);
      // A space ends a unit whatever follows. Without one, a character joins after opening
      // punctuation, when it is closing punctuation itself, or when it continues a word; so （中）
      // stays in one piece.
      bool joins = !p.empty() && p.back().spaces == 0 &&
                   (p.back().opens || isClosing(c) || (!wide && p.back().word));
      if (!joins) p.emplace_back();
      Unit& u = p.back();
      if (u.parts.empty() || u.parts.back().font != font || u.parts.back().colour != colour) u.parts.push_back({L"", font, colour});
      u.parts.back().text += one;
      u.word = !wide && !isClosing(c) && !isOpening(c);
      u.opens = isOpening(c);
    }
  }
  for (Paragraph& p : paragraphs)
    for (Unit& u : p) {
      u.width = 0;
      // Parts are measured whole, once they are complete, because the width of a text need not be
      // the sum of its characters' widths.
      for (Unit::Part& part : u.parts) u.width += part.width = widthOf(dc, part.font, part.text);
    }
  return paragraphs;
}

// One and a half times the character height, rounded up: 15 gives 23, 16 gives 24.
int lineHeightOf(int pixels) { return (pixels * 3 + 1) / 2; }

}  // namespace

// Fills lines from the left, starting a new one when the next unit does not fit. Each paragraph
// ends its line, so an empty one still takes a line, and `lines` ends as their count; without runs
// it stays as it was made. `widest` grows only when text is placed, so trailing spaces do not
// count.
Laid layOut(HDC dc, Fonts& fonts, const pricelist::Runs& runs, const TextLook& look, int width) {
  Laid laid;
  laid.lineHeight = lineHeightOf(look.pixels);
  if (runs.empty()) return laid;
  int x = 0;
  auto newLine = [&] {
    ++laid.lines;
    x = 0;
  };
  auto place = [&](const Unit::Part& part) {
    laid.pieces.push_back({x, laid.lines, part.text, part.font, part.colour});
    x += part.width;
    laid.widest = std::max(laid.widest, x);
  };
  for (const Paragraph& p : unitsOf(dc, fonts, runs, look)) {
    for (const Unit& u : p) {
      // A unit at the start of a line stays there even when it is too wide; moving it would only
      // leave an empty line. At x = 80 in a width of 100, a unit of 30 moves down and one of 20
      // still fits.
      if (x > 0 && x + u.width > width) newLine();
      if (u.width <= width) {
        for (const Unit::Part& part : u.parts) place(part);
      } else {
        // Longer than a line: broken between its characters, wherever the line is full.
        for (const Unit::Part& part : u.parts)
          for (std::size_t i = 0; i < part.text.size();) {
            // Two code units when they form a surrogate pair, which must not be torn apart.
            std::size_t n = part.text[i] >= 0xD800 && part.text[i] <= 0xDBFF && i + 1 < part.text.size() ? 2 : 1;
            Unit::Part one{part.text.substr(i, n), part.font, part.colour};
            one.width = widthOf(dc, one.font, one.text);
            if (x > 0 && x + one.width > width) newLine();
            place(one);
            i += n;
          }
      }
      x += u.spaces;
    }
    newLine();
  }
  // Pieces of one line in one look go out in one call.
  std::vector<Laid::Piece> joined;
  // A piece is joined only if the measured end of the text before it is exactly where it begins. A
  // gap left by spaces, or a width that changes when the texts are measured together, keeps them
  // apart, so joining moves nothing.
  for (Laid::Piece& piece : laid.pieces) {
    if (!joined.empty() && joined.back().line == piece.line && joined.back().font == piece.font &&
        joined.back().colour == piece.colour && joined.back().x + widthOf(dc, piece.font, joined.back().text) == piece.x)
      joined.back().text += piece.text;
    else
      joined.push_back(std::move(piece));
  }
  laid.pieces = std::move(joined);
  return laid;
}

// `natural` is the width at which no paragraph wraps; `least` is that of the widest unit, but at
// most `longest`, since layOut can break a unit that is wider than its line. Units of 40 and 120
// with a space of 5 between them and a `longest` of 100 give 165 and 100.
Widths measure(HDC dc, Fonts& fonts, const pricelist::Runs& runs, const TextLook& look, int longest) {
  Widths w;
  for (const Paragraph& p : unitsOf(dc, fonts, runs, look)) {
    int line = 0;
    for (const Unit& u : p) {
      w.least = std::max(w.least, std::min(u.width, longest));
      line += u.width + u.spaces;
    }
    w.natural = std::max(w.natural, line);
  }
  return w;
}

namespace {

// Centres the height of the first piece's font in the line: 24 and a font height of 20 give 2. The
// one offset serves all lines.
int textTop(HDC dc, const Laid& laid) {
  if (laid.pieces.empty()) return 0;
  SelectObject(dc, laid.pieces[0].font);
  TEXTMETRICW m{};
  GetTextMetricsW(dc, &m);
  return (laid.lineHeight - m.tmHeight) / 2;
}

// `shift` needs an entry for each line of the text: it moves that line's pieces to the right by so
// many pixels.
void drawShifted(HDC dc, const Laid& laid, int x, int y, const std::vector<int>& shift) {
  int top = textTop(dc, laid);
  for (const Laid::Piece& piece : laid.pieces) {
    SelectObject(dc, piece.font);
    SetTextColor(dc, piece.colour);
    TextOutW(dc, x + piece.x + shift[static_cast<std::size_t>(piece.line)], y + piece.line * laid.lineHeight + top,
             piece.text.c_str(), static_cast<int>(piece.text.size()));
  }
}

}  // namespace

void draw(HDC dc, const Laid& laid, int x, int y) {
  drawShifted(dc, laid, x, y, std::vector<int>(static_cast<std::size_t>(laid.lines) + 1, 0));
}

// Centres each line by itself between x and x + width. `ends` first holds the right end of each
// line's text, then the shift made from it: an end at 120 in a width of 200 gives 40. A line wider
// than the space starts at x.
void drawCentred(HDC dc, const Laid& laid, int x, int y, int width) {
  std::vector<int> ends(static_cast<std::size_t>(laid.lines) + 1, 0);
  for (const Laid::Piece& piece : laid.pieces) {
    int& end = ends[static_cast<std::size_t>(piece.line)];
    end = std::max(end, piece.x + widthOf(dc, piece.font, piece.text));
  }
  for (int& end : ends) end = std::max(0, (width - end) / 2);
  drawShifted(dc, laid, x, y, ends);
}

}  // namespace app::pictures
