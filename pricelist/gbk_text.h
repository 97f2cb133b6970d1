// GBK text as a type of its own, for the places where the core meets the page's bytes: a
// GbkView is known to hold GBK, where a std::string or std::string_view may hold any bytes (UTF-8
// from the source, UTF-16 made narrow, a page in another character set). Neither converts to or
// from them unless asked: a view is made of bytes with GbkView(bytes), and gives them with bytes().
//
//   constexpr GbkView title{u8"价目表"_gbk};
#pragma once

#include <cstddef>
#include <string_view>

namespace pricelist {

// GBK bytes held elsewhere, which outlive the view (a text made by u8"…"_gbk lasts as long as the
// program, with a NUL after it).
class GbkView {
 public:
  constexpr GbkView() = default;
  constexpr explicit GbkView(std::string_view gbk) : bytes_(gbk) {}

  constexpr std::string_view bytes() const { return bytes_; }
  constexpr std::size_t size() const { return bytes_.size(); }  // in bytes
  constexpr bool empty() const { return bytes_.empty(); }

  friend constexpr bool operator==(GbkView, GbkView) = default;

 private:
  std::string_view bytes_;
};

}  // namespace pricelist
