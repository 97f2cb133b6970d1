#include "pricelist/earlier/sources.h"

#include <algorithm>

#include "pricelist/earlier/characters.h"
#include "pricelist/earlier/html.h"
#include "pricelist/names.h"

namespace pricelist {
namespace {

std::string toUtf8(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) appendUtf8(out, c);
  return out;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percentDecoded(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    int high = 0, low = 0;
    if (s[i] == '%' && i + 2 < s.size() && (high = hexDigit(s[i + 1])) >= 0 && (low = hexDigit(s[i + 2])) >= 0) {
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

bool isSlash(char16_t c) { return c == u'\\' || c == u'/'; }

// A path's parts after resolving "." and ".."; the first part is the root ("C:", "\\server").
std::vector<std::u16string> pathParts(std::u16string_view path) {
  std::vector<std::u16string> parts;
  std::size_t i = 0;
  if (path.size() >= 2 && isSlash(path[0]) && isSlash(path[1])) {
    parts.push_back(u"\\\\");
    i = 2;
  }
  while (i <= path.size()) {
    std::size_t next = i;
    while (next < path.size() && !isSlash(path[next])) ++next;
    std::u16string part(path.substr(i, next - i));
    if (part == u"..") {
      if (parts.size() > 1) parts.pop_back();
    } else if (!part.empty() && part != u".") {
      parts.push_back(std::move(part));
    }
    i = next + 1;
  }
  return parts;
}

// Whether pathParts gives the path any part, without making them: a ".." never removes the
// first one.
bool hasParts(std::u16string_view path) {
  if (path.size() >= 2 && isSlash(path[0]) && isSlash(path[1])) return true;
  for (std::size_t i = 0; i <= path.size();) {
    std::size_t next = i;
    while (next < path.size() && !isSlash(path[next])) ++next;
    std::u16string_view part = path.substr(i, next - i);
    if (!part.empty() && part != u"." && part != u"..") return true;
    i = next + 1;
  }
  return false;
}

bool sameFolder(const std::vector<std::u16string>& a, const std::vector<std::u16string>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), sameFileName);
}

bool isAbsolute(std::u16string_view path) {
  bool drive = path.size() >= 2 && path[1] == u':' &&
               ((path[0] >= u'a' && path[0] <= u'z') || (path[0] >= u'A' && path[0] <= u'Z'));
  return drive || (path.size() >= 2 && isSlash(path[0]) && isSlash(path[1]));
}

// A URL scheme such as "http:"; a drive letter is none.
bool hasScheme(std::u32string_view s) {
  std::size_t colon = s.find(':');
  if (colon == std::u32string::npos || colon < 2) return false;
  for (std::size_t i = 0; i < colon; ++i) {
    char32_t c = s[i] >= 'A' && s[i] <= 'Z' ? s[i] + 32 : s[i];
    bool ok = (c >= 'a' && c <= 'z') || (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
    if (!ok) return false;
  }
  return true;
}

// The name a source of ASCII with percent-encoded bytes stands for, as Writer writes every source
// beyond ASCII, when it is a name alone, the bytes UTF-8: what the other sourceTarget reads it as,
// told without its copies of it. Nothing for any other source.
std::optional<std::u16string> percentEncodedName(std::u16string_view source) {
  if (source.empty() || html::isSpace(source.front()) || html::isSpace(source.back())) return std::nullopt;
  std::string bytes;
  bytes.reserve(source.size());
  for (std::size_t i = 0; i < source.size(); ++i) {
    char16_t c = source[i];
    if (c >= 0x80 || c == '\\' || c == '/' || c == ':' || c == '?' || c == '#') return std::nullopt;
    int high = 0, low = 0;
    if (c == '%' && i + 2 < source.size() && (high = hexDigit(static_cast<char>(source[i + 1]))) >= 0 &&
        (low = hexDigit(static_cast<char>(source[i + 2]))) >= 0 && source[i + 1] < 0x80 && source[i + 2] < 0x80) {
      bytes += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      bytes += static_cast<char>(c);
    }
  }
  std::optional<std::u16string> name = validUtf8(bytes);
  if (!name || name->empty() || *name == u"." || *name == u".." || isAbsolute(*name) ||
      std::any_of(name->begin(), name->end(), [](char16_t c) { return c == 0xFFFD || isSlash(c); }))
    return std::nullopt;
  return name;
}

}  // namespace

SourceTarget sourceTarget(std::u16string source, std::u16string_view folder, TextCodec& codec) {
  // The plain name of the other sourceTarget, told without converting it twice.
  bool plain = !source.empty() && !html::isSpace(source.front()) && !html::isSpace(source.back()) && source != u"." &&
               source != u".." && std::none_of(source.begin(), source.end(), [](char16_t c) {
                 return c == '%' || c == '\\' || c == '/' || c == ':' || c == '?' || c == '#' || c == 0xFFFD ||
                        (c >= 0xD800 && c <= 0xDFFF);
               });
  if (plain && hasParts(folder)) return {SourceTarget::file, std::move(source)};
  if (std::optional<std::u16string> name = percentEncodedName(source); name && hasParts(folder))
    return {SourceTarget::file, std::move(*name)};
  return sourceTarget(toUtf32(source), folder, codec);
}

SourceTarget sourceTarget(std::u32string_view source, std::u16string_view folder, TextCodec& codec) {
  std::u32string_view s = source;
  while (!s.empty() && html::isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && html::isSpace(s.back())) s.remove_suffix(1);
  // A plain name, as the program writes it for most files: no address, no escapes, no folder
  // part, nothing that decoding could change.
  bool plain = !s.empty() && s != U"." && s != U".." && std::none_of(s.begin(), s.end(), [](char32_t c) {
    return c == '%' || c == '\\' || c == '/' || c == ':' || c == '?' || c == '#' || c == 0xFFFD ||
           (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF;
  });
  if (plain && hasParts(folder)) return {SourceTarget::file, toUtf16(s)};
  SourceTarget elsewhere{SourceTarget::elsewhere, toUtf16(s)};
  bool fileUrl = s.size() >= 5 && asciiFolded(s.substr(0, 5)) == U"file:";
  if (fileUrl) {
    s.remove_prefix(5);
    // "file:///C:/x" and "file:/C:/x" name a drive's path, "file://server/x" a server's.
    if (s.starts_with(U"///")) s.remove_prefix(3);
    else if (s.starts_with(U"/") && !s.starts_with(U"//")) s.remove_prefix(1);
  } else if (hasScheme(s)) {
    return elsewhere;
  }
  // A query or a fragment is no part of the file's name; the program writes "#" as "%23".
  s = s.substr(0, std::min(s.find('?'), s.find('#')));
  std::string bytes = percentDecoded(toUtf8(s));
  std::optional<std::u16string> decoded = validUtf8(bytes);
  bool ascii = std::all_of(s.begin(), s.end(), [](char32_t c) { return c < 0x80; });
  std::u16string path = decoded ? std::move(*decoded) : ascii ? codec.fromGbk(bytes) : std::u16string();
  if (path.empty() || path.find(0xFFFD) != std::u16string::npos) return elsewhere;
  // A name alone, as most pages have it once decoded: a file of the folder itself.
  bool bare = path != u"." && path != u".." && !isAbsolute(path) &&
              std::none_of(path.begin(), path.end(), [](char16_t c) { return isSlash(c); });
  if (bare && hasParts(folder)) return {SourceTarget::file, std::move(path)};
  elsewhere.name = path;

  std::vector<std::u16string> parts = isAbsolute(path) ? pathParts(path) : pathParts(std::u16string(folder) + u"\\" + path);
  if (parts.size() < 2 || isSlash(path.back())) return elsewhere;
  std::u16string name = parts.back();
  parts.pop_back();
  if (!sameFolder(parts, pathParts(folder))) return elsewhere;
  return {SourceTarget::file, name};
}

}  // namespace pricelist
