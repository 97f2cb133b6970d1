// How a file's name goes into the page.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pricelist/codec.h"
#include "pricelist/text.h"

namespace pricelist {

// The name as the image source attribute needs it: "&" as "&amp;", "%" as "%25", "#" as "%23",
// a space at the beginning or the end as "%20", and a character outside GB2312, the page's
// declared character set, as its HTML 4 name ("&yen;") or else as "&#x...;". Everything else is copied as it is.
Text sourceForm(std::u16string_view name, TextCodec& codec);
// The name whose source form `source` is: what sourceForm wrote, undone.
std::u16string nameOfSource(std::string_view source, TextCodec& codec);

// Text typed into a cell as the page holds it: "&", "<" and ">" as references, U+00A0 as
// "&nbsp;", controls other than the tab left out, and characters outside GB2312 as a name or
// "&#x...;", as in a source.
Text textForm(std::u16string_view text, TextCodec& codec);
void appendTextForm(Text& out, std::u16string_view text, TextCodec& codec);  // the same, onto `out`
// One character of a text in that form, onto `out`, given its GBK bytes (empty when GBK lacks it).
void appendTextCharacter(Text& out, char32_t code, std::string_view gbk);

// Whether a character can stand in the page's text: XHTML allows no control but the tab and
// the line break.
bool isTextCharacter(char32_t code);

// The form of some characters in the page, or nothing for the GBK bytes of the character.
using Escape = std::optional<std::string_view> (*)(char32_t code);
// The text in the page's bytes: each character as `escape` gives it, else its GBK bytes when
// it is in GB2312, else by its HTML 4 name, else as "&#x...;".
Text pageForm(std::u16string_view text, TextCodec& codec, Escape escape);
void appendPageForm(Text& out, std::u16string_view text, TextCodec& codec, Escape escape);

// Whether two names are those of one file, as Windows compares file names: ordinal, case folded
// by the file system's upper-case table.
bool sameFileName(std::u16string_view a, std::u16string_view b);
// A hash of the name case folded that way: the same for two names of one file.
std::size_t fileNameHash(std::u16string_view name);

// The name of the page the build writes into the folder it lists.
inline constexpr std::u16string_view pageFileName = u"报价单.html";

// Whether the name is the page's own, or the lock or owner file a word processor keeps beside it
// while the page is open; compared as Windows compares file names.
bool isPageName(std::u16string_view name);

// The process that writes a file, told apart from an earlier one that had the same id: Windows
// gives a process id again once its process is gone, and Wine often gives the next program the
// id of one that was killed.
struct Writer {
  unsigned long process = 0;
  std::uint64_t started = 0;  // when it started, as the system counts time; 0: not said
  bool operator==(const Writer&) const = default;
};

// A file is put in place from a copy written beside it first, named after the file, the process
// that writes it with the time that process started, and its attempt:
// "报价单.html.1234-133801234567890123-0.part.tmp" while it is written, and
// "报价单.html.1234-133801234567890123-0.tmp" once it is whole. Earlier versions named the process
// alone ("报价单.html.1234-0.tmp"). The listing never takes one for a picture, and a later write
// clears away those that a killed process left behind.
std::u16string temporaryName(std::u16string_view file, const Writer& writer, unsigned attempt, bool whole);
struct Temporary {
  Writer writer;  // started 0 when the name says only the process
  bool whole;
};
// What `name` is, when it is such a copy of `file`; names compared as Windows compares them.
std::optional<Temporary> temporaryOf(std::u16string_view name, std::u16string_view file);
// Whether the name is one of the page's own copies.
bool isPageTemporary(std::u16string_view name);

}  // namespace pricelist
