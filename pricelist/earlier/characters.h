// The characters of a page's bytes: the character set the page is read in, what its bytes mean,
// and the form each character takes in the new page. A page is read from its bytes as they are
// where they are GBK or UTF-8; one in another character set (UTF-16, GB18030), or whose bytes are
// no regular GBK, is converted to UTF-8 once, which holds every character as it is. What is
// carried from a UTF-8 page is converted to GBK as it is carried.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pricelist/codec.h"
#include "pricelist/text.h"

namespace pricelist {

// Code page 936 as the codec reads and writes it: for a large page asked once for every
// character and kept in tables, for a small one character by character.
class CodePage936 {
 public:
  CodePage936(TextCodec& codec, bool large) : codec_(codec), tables_(large) {}
  // For the bytes of a page: asking for the tables costs about as much as decoding a page of
  // 50 KB character by character.
  CodePage936(TextCodec& codec, std::string_view page) : CodePage936(codec, page.size() >= 64 * 1024) {}
  // The character of one GBK character's bytes (one byte or two).
  char16_t decode(std::string_view character);
  // Whether the codec reads some character of the bytes as one below "@": a character that
  // could stand for the markup's own, which a reading of the bytes as they are would not see.
  bool readsMarkupIn(std::string_view bytes);
  // The GBK bytes of `code` (one or two), or none when GBK lacks it.
  std::size_t encode(char32_t code, char (&bytes)[2]);
  // Characters are to be encoded by the many: for a large page, ask for the table.
  void encodeMany() { encodeTables_ = tables_; }
  TextCodec& codec() { return codec_; }

 private:
  void askDecoding();
  void askEncoding();
  TextCodec& codec_;
  bool tables_, encodeTables_ = false;
  std::vector<char16_t> decoded_;         // the single bytes from 0x80, then the pairs lead by lead
  bool markupRead_ = false;               // some entry of decoded_ is below "@"
  std::vector<unsigned short> encoded_;   // per character of the BMP: its GBK bytes; 0 for none
  bool decodingAsked_ = false, encodingAsked_ = false;
};

// How a page's bytes are read: GBK, or UTF-8 that is valid.
enum class Encoding { gbk, utf8 };

// The bytes of a page as they are read: the page's own, or the page converted to UTF-8.
struct ReadableBytes {
  std::string_view page;  // the page's own bytes, when they are read as they are
  Encoding encoding = Encoding::gbk;
  std::optional<Text> converted;  // else the page converted
  std::string_view bytes() const { return converted ? std::string_view(*converted) : page; }
};

// The page's bytes to read, in the character set its byte-order mark or its <meta> declares; with
// neither, UTF-8 when the bytes are valid UTF-8 and GBK otherwise. Nothing when it declares a
// character set this program cannot read, whose name then goes to `unreadable`.
std::optional<ReadableBytes> readableBytes(std::string_view page, CodePage936& gbk, std::string* unreadable);
// GBK bytes to read: as they are when every lead byte has its trail and the codec reads no
// character of them as one of the markup's, else the characters it reads, as UTF-8.
ReadableBytes readableGbk(std::string_view bytes, CodePage936& gbk);

// The characters of bytes that are valid UTF-8; nothing when they are not.
std::optional<std::u16string> validUtf8(std::string_view bytes);

// The characters of the bytes read, as their encoding reads them.
std::u16string characters(const ReadableBytes& read, TextCodec& codec);

// UTF-16 as UTF-8; a surrogate without its other half as U+FFFD.
std::string utf8Of(std::u16string_view characters);
// One character's UTF-8 bytes onto `out`.
void appendUtf8(std::string& out, char32_t code);
// The text with its ASCII letters in lower case, as the markup's names and values are compared.
std::u32string asciiFolded(std::u32string_view text);

// The characters of a page read, one at a time, and the forms they take in the new page.
class PageCharacters {
 public:
  PageCharacters(Encoding encoding, CodePage936& gbk) : encoding_(encoding), gbk_(gbk) {
    // Every character beyond ASCII of a UTF-8 page carried is encoded; of a GBK page, only
    // those GB2312 lacks.
    if (encoding == Encoding::utf8) gbk.encodeMany();
  }
  Encoding encoding() const { return encoding_; }
  // How many bytes the character at bytes[at] takes, a character beyond ASCII.
  std::size_t width(std::string_view bytes, std::size_t at) const;
  char32_t decode(std::string_view character);
  // The character of valid UTF-8 at bytes[at], and the bytes it takes.
  static char32_t utf8(std::string_view bytes, std::size_t at, std::size_t& width);
  // Whether the character is one of GB2312 as GBK has it, whose bytes then go to `bytes`.
  bool gb2312(char32_t code, char (&bytes)[2]);
  // A character of a text as the new page writes it (the form textForm gives).
  void appendForm(Text& out, char32_t code);
  // An attribute's value as UTF-16 onto `out`: references resolved, CR LF and a lone CR as LF,
  // NUL as U+FFFD.
  void appendValue(std::u16string& out, std::string_view value);
  std::u16string value(std::string_view value);
  // A text's characters: references resolved as in text, CR LF and a lone CR as LF.
  std::u32string text(std::string_view text);

 private:
  Encoding encoding_;
  CodePage936& gbk_;
};

// A text in the new page's form (lines joined by "<br />", the markup's characters and those
// outside GB2312 as references) as characters, lines joined by LF.
std::u16string formCharacters(std::string_view form, TextCodec& codec);

}  // namespace pricelist
