// The first bytes of picture files as the programs that write them lay them out, with as much
// after them as the tests need. Shared by the native and the Win32 tests.
#pragma once

#include <string>

namespace picture_files {

using Text = std::string;

inline Text big16(unsigned n) { return {static_cast<char>(n >> 8), static_cast<char>(n)}; }
inline Text big32(unsigned n) { return big16(n >> 16) + big16(n & 0xFFFF); }
inline Text little16(unsigned n) { return {static_cast<char>(n), static_cast<char>(n >> 8)}; }
inline Text little32(unsigned n) { return little16(n & 0xFFFF) + little16(n >> 16); }

inline Text png(unsigned w, unsigned h) {
  return Text("\x89PNG\r\n\x1A\n", 8) + big32(13) + "IHDR" + big32(w) + big32(h) + Text("\x08\x02\0\0\0", 5) + "crc!";
}
inline Text gif(unsigned w, unsigned h) { return "GIF89a" + little16(w) + little16(h) + Text("\xF7\0\0", 3); }
inline Text bmp(unsigned w, unsigned h) {
  return "BM" + little32(0) + little32(0) + little32(54) + little32(40) + little32(w) + little32(h) + little16(1) +
         little16(24);
}
// OS/2's header, which holds the size in 16 bits.
inline Text bmpCore(unsigned w, unsigned h) {
  return "BM" + little32(0) + little32(0) + little32(26) + little32(12) + little16(w) + little16(h) + little16(1) +
         little16(24);
}

inline Text segment(unsigned marker, const Text& content) {
  return Text{'\xFF', static_cast<char>(marker)} + big16(static_cast<unsigned>(content.size()) + 2) + content;
}
inline Text jfif() { return segment(0xE0, Text("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14)); }
// A camera's EXIF data: IFD0 with the picture's description first and its orientation after it.
inline Text exif(unsigned orientation, bool little) {
  auto u16 = little ? little16 : big16;
  auto u32 = little ? little32 : big32;
  Text tiff = (little ? Text("II*\0", 4) : Text("MM\0*", 4)) + u32(8) + u16(2) + u16(0x010E) + u16(2) + u32(4) + "abc" +
              Text(1, '\0') + u16(0x0112) + u16(3) + u32(1) + u16(orientation) + u16(0) + u32(0);
  return segment(0xE1, Text("Exif\0\0", 6) + tiff);
}
// A frame of three components: its precision, height, width, then each component's sampling.
inline Text frame(unsigned marker, unsigned w, unsigned h) {
  return segment(marker, Text(1, '\x08') + big16(h) + big16(w) + Text("\x03\x01\x22\0\x02\x11\x01\x03\x11\x01", 10));
}
// `before`: the segments between the start of the picture and its frame.
inline Text jpeg(const Text& before, unsigned w, unsigned h, unsigned marker = 0xC0) {
  return "\xFF\xD8" + before + frame(marker, w, h) + segment(0xDA, Text("\x03\x01\0\x02\x11\x03\x11\0\x3F\0", 10)) + "data";
}

}  // namespace picture_files
