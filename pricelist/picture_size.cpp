#include "pricelist/picture_size.h"

#include <algorithm>
#include <climits>

namespace pricelist {
namespace {

std::uint32_t byte(std::string_view b, std::size_t i) { return static_cast<unsigned char>(b[i]); }
std::uint32_t big16(std::string_view b, std::size_t i) { return byte(b, i) << 8 | byte(b, i + 1); }
std::uint32_t big32(std::string_view b, std::size_t i) { return big16(b, i) << 16 | big16(b, i + 2); }
std::uint32_t little16(std::string_view b, std::size_t i) { return byte(b, i) | byte(b, i + 1) << 8; }
std::uint32_t little32(std::string_view b, std::size_t i) { return little16(b, i) | little16(b, i + 2) << 16; }

std::optional<PictureSize> sized(std::uint32_t width, std::uint32_t height) {
  if (width == 0 || height == 0) return std::nullopt;
  return PictureSize{width, height};
}

std::optional<PictureSize> pngSize(std::string_view h) {
  // The signature, then the IHDR chunk, which comes first: its length, its type, the size.
  if (h.size() < 24 || h.substr(12, 4) != "IHDR") return std::nullopt;
  return sized(big32(h, 16), big32(h, 20));
}

std::optional<PictureSize> gifSize(std::string_view h) {
  if (h.size() < 10) return std::nullopt;
  return sized(little16(h, 6), little16(h, 8));  // the logical screen
}

std::optional<PictureSize> bmpSize(std::string_view h) {
  if (h.size() < 26) return std::nullopt;
  std::uint32_t header = little32(h, 14);
  if (header == 12) return sized(little16(h, 18), little16(h, 20));  // OS/2's BITMAPCOREHEADER
  if (header < 40) return std::nullopt;
  // A negative height is a picture stored from its top row down.
  auto width = static_cast<std::int32_t>(little32(h, 18)), height = static_cast<std::int32_t>(little32(h, 22));
  if (width <= 0 || height == INT32_MIN) return std::nullopt;
  return sized(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height < 0 ? -height : height));
}

// Whether the EXIF data that begins an APP1 segment turns the picture a quarter: orientations 5
// to 8 show its rows as columns. Only what `exif` holds is looked at.
bool turnedAQuarter(std::string_view exif) {
  if (exif.size() < 14 || exif.substr(0, 6) != std::string_view("Exif\0\0", 6)) return false;
  std::string_view tiff = exif.substr(6);
  bool little = tiff.substr(0, 2) == "II";
  if (!little && tiff.substr(0, 2) != "MM") return false;
  auto u16 = [&](std::size_t i) { return little ? little16(tiff, i) : big16(tiff, i); };
  auto u32 = [&](std::size_t i) { return little ? little32(tiff, i) : big32(tiff, i); };
  std::uint32_t ifd = u32(4);
  if (ifd > tiff.size() || tiff.size() - ifd < 2) return false;
  std::uint32_t entries = u16(ifd);
  for (std::uint64_t e = 0; e < entries; ++e) {
    std::uint64_t at = ifd + 2 + 12 * e;
    if (at + 12 > tiff.size()) return false;
    if (u16(at) != 0x0112) continue;  // Orientation, a SHORT held in the entry itself
    std::uint32_t orientation = u16(at + 8);
    return orientation >= 5 && orientation <= 8;
  }
  return false;
}

bool isFrameStart(std::uint32_t marker) {
  // SOF0 to SOF15 without DHT (C4), JPG (C8) and DAC (CC).
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// A piece asked for after the first: a marker, its segment's length, a frame's size.
constexpr std::size_t laterPiece = 4096;

}  // namespace

void HeaderWalk::finish(std::optional<PictureSize> size) {
  done_ = true;
  found_ = size;
}

void HeaderWalk::take(std::string_view piece) {
  ++pieces_;
  if (jpeg_) return walkJpeg(piece);
  if (piece.starts_with("\x89PNG\r\n\x1A\n")) return finish(pngSize(piece));
  if (piece.starts_with("GIF87a") || piece.starts_with("GIF89a")) return finish(gifSize(piece));
  if (piece.starts_with("BM")) return finish(bmpSize(piece));
  if (!piece.starts_with("\xFF\xD8")) return finish();
  jpeg_ = true;
  marker_ = 2;
  walkJpeg(piece);
}

// Cameras and editors put their data before the frame: EXIF with its thumbnail, colour
// profiles, XMP, each segment at most 64 KB. The walk steps from marker to marker, asks for the
// piece where the next one lies when this one ends before it, and gives up after many.
void HeaderWalk::walkJpeg(std::string_view piece) {
  const std::uint64_t end = offset_ + piece.size();
  const bool fileEnds = piece.size() < size_;
  auto have = [&](std::uint64_t at, std::size_t n) { return at >= offset_ && at + n <= end; };
  auto at = [&](std::uint64_t place, std::size_t n) { return piece.substr(static_cast<std::size_t>(place - offset_), n); };
  auto ask = [&](std::uint64_t place, std::size_t n) {
    if (fileEnds || pieces_ >= 16) return finish();
    offset_ = place;
    size_ = std::max(n, laterPiece);
  };
  while (++segments_ <= 512) {
    if (!have(marker_, 4)) return have(marker_, 2) && at(marker_, 2) == "\xFF\xD9" ? finish() : ask(marker_, 4);
    std::string_view m = at(marker_, 4);
    if (byte(m, 0) != 0xFF) return finish();
    std::uint32_t marker = byte(m, 1);
    if (marker == 0xFF) {  // a fill byte before the marker
      ++marker_;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // markers without a length
      marker_ += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return finish();  // the end, or the data, before any frame
    std::uint32_t length = big16(m, 2);
    if (length < 2) return finish();
    if (isFrameStart(marker)) {
      if (length < 7) return finish();
      if (!have(marker_ + 4, 5)) return ask(marker_, 9);
      std::string_view frame = at(marker_ + 4, 5);  // precision, height, width
      std::optional<PictureSize> size = sized(big16(frame, 3), big16(frame, 1));
      if (size && turned_) std::swap(size->width, size->height);
      return finish(size);
    }
    if (marker == 0xE1 && !turned_) {
      // Every camera writes its orientation near the start of its EXIF data.
      std::size_t head = std::min<std::size_t>(length - 2, laterPiece);
      if (!have(marker_ + 4, head)) return ask(marker_, 4 + head);
      turned_ = turnedAQuarter(at(marker_ + 4, head));
    }
    marker_ += 2 + length;
  }
  finish();
}

std::vector<std::optional<PictureSize>> pictureSizes(Platform& platform, const Text& folder,
                                                     const std::vector<std::u16string>& names) {
  std::vector<HeaderWalk> walks(names.size());
  std::vector<std::size_t> walking(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) walking[i] = i;
  std::vector<PieceOfFile> wanted;
  std::vector<bool> handed;
  while (!walking.empty()) {
    wanted.clear();
    for (std::size_t i : walking) wanted.push_back({names[i], walks[i].offset(), walks[i].size()});
    handed.assign(walking.size(), false);
    platform.readPieces(folder, wanted, [&](std::size_t k, std::string_view piece) {
      if (k >= walking.size() || handed[k]) return;
      handed[k] = true;
      walks[walking[k]].take(piece);
    });
    // A piece the platform did not hand over is none.
    for (std::size_t k = 0; k < walking.size(); ++k)
      if (!handed[k]) walks[walking[k]].take({});
    std::erase_if(walking, [&](std::size_t i) { return walks[i].done(); });
  }
  std::vector<std::optional<PictureSize>> sizes;
  sizes.reserve(names.size());
  for (const HeaderWalk& walk : walks) sizes.push_back(walk.found());
  return sizes;
}

std::uint64_t heightAt(std::uint64_t width, PictureSize size) {
  std::uint64_t across = size.width;  // twice a width of 2^31 and more is no 32-bit number
  std::uint64_t height = (2 * width * size.height + across) / (2 * across);
  return std::max<std::uint64_t>(height, 1);
}

}  // namespace pricelist
