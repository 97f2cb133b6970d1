#include "pricelist/earlier/look.h"

#include <algorithm>
#include <tuple>

#include "pricelist/names.h"

namespace pricelist {
namespace {

bool isSpace(char32_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

std::u32string_view trimmed(std::u32string_view s) {
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

// A value that is ASCII, in lower case; what holds another character is none of those read here.
Text lowerAscii(std::u32string_view s) {
  Text out;
  out.reserve(s.size());
  for (char32_t c : s) {
    if (c >= 0x80) return "\x80";
    out += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return out;
}

// The colours of HTML 4 and those word processors write by name.
struct Named {
  std::string_view name, hex;
};
constexpr Named namedColours[] = {
    {"aqua", "#00ffff"},   {"black", "#000000"},  {"blue", "#0000ff"},     {"fuchsia", "#ff00ff"},
    {"gray", "#808080"},   {"green", "#008000"},  {"lime", "#00ff00"},     {"maroon", "#800000"},
    {"navy", "#000080"},   {"olive", "#808000"},  {"orange", "#ffa500"},   {"purple", "#800080"},
    {"red", "#ff0000"},    {"silver", "#c0c0c0"}, {"teal", "#008080"},     {"white", "#ffffff"},
    {"yellow", "#ffff00"}, {"darkred", "#8b0000"}, {"darkblue", "#00008b"}, {"darkgreen", "#006400"},
    {"grey", "#808080"},
};

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// A size as "14pt": points and pixels as the page gives them, their number without the zeros
// behind its point ("10.5000pt" is 10.5pt); nothing for a size told otherwise (large, 120%).
Text sizeOf(std::string_view v) {
  std::size_t digits = 0;
  while (digits < v.size() && ((v[digits] >= '0' && v[digits] <= '9') || v[digits] == '.')) ++digits;
  std::string_view unit = v.substr(digits);
  if (digits == 0 || (unit != "pt" && unit != "px")) return {};
  Text number(v.substr(0, digits));
  if (number.find('.') != Text::npos) {
    while (number.back() == '0') number.pop_back();
    if (number.back() == '.') number.pop_back();
  }
  if (number.empty() || number == "0" || number.front() == '.') return {};
  return number + Text(unit);
}

// HTML's font sizes 1 to 7, in the points Writer and browsers show them at.
Text fontElementSize(std::u32string_view value) {
  value = trimmed(value);
  constexpr std::string_view points[] = {"8pt", "10pt", "12pt", "14pt", "18pt", "24pt", "36pt"};
  if (value.size() == 1 && value[0] >= '1' && value[0] <= '7') return Text(points[value[0] - '1']);
  return {};
}

// A face's name, as a style attribute of the page may hold it again: its first family, without
// quotes; nothing for one that holds what would end the attribute or the declaration.
std::u16string faceOf(std::u32string_view value) {
  std::u32string_view first = trimmed(value.substr(0, value.find(',')));
  if (first.size() >= 2 && (first.front() == '\'' || first.front() == '"') && first.back() == first.front())
    first = first.substr(1, first.size() - 2);
  if (first.empty() || first.find_first_of(U"\"'<>&;{}") != std::u32string_view::npos) return {};
  return toUtf16(first);
}

// An address a shop's page may link to; nothing for any other (javascript:, a file of this
// computer), which would run or lead where the seller did not mean.
std::u16string linkOf(std::u32string_view href) {
  std::u32string_view h = trimmed(href);
  Text start = lowerAscii(h.substr(0, std::min<std::size_t>(h.size(), 8)));
  for (std::string_view scheme : {"http://", "https://", "mailto:", "tel:"})
    if (std::string_view(start).starts_with(scheme) && h.size() > scheme.size()) return toUtf16(h);
  return {};
}

}  // namespace

Text colourOf(std::u32string_view value) {
  Text v = lowerAscii(trimmed(value));
  for (const Named& n : namedColours)
    if (v == n.name) return Text(n.hex);
  if (v.size() == 7 && v[0] == '#' && std::all_of(v.begin() + 1, v.end(), isHex)) return v;
  if (v.size() == 4 && v[0] == '#' && std::all_of(v.begin() + 1, v.end(), isHex))
    return Text{'#', v[1], v[1], v[2], v[2], v[3], v[3]};
  // "rgb(r, g, b)", each from 0 to 255, spaces about the numbers allowed.
  if (!v.starts_with("rgb(")) return {};
  std::size_t at = 4;
  auto spaces = [&] {
    while (at < v.size() && (v[at] == ' ' || v[at] == '\t')) ++at;
  };
  Text hex = "#";
  for (int part = 0; part < 3; ++part) {
    spaces();
    unsigned n = 0;
    std::size_t digits = 0;
    for (; at < v.size() && v[at] >= '0' && v[at] <= '9' && digits < 4; ++at, ++digits) n = n * 10 + unsigned(v[at] - '0');
    if (digits == 0 || n > 255) return {};
    spaces();
    if (at >= v.size() || v[at] != (part < 2 ? ',' : ')')) return {};
    ++at;
    const char* hexDigits = "0123456789abcdef";
    hex += hexDigits[n / 16];
    hex += hexDigits[n % 16];
  }
  return at == v.size() ? hex : Text();
}

void addDeclarations(Look& look, std::u32string_view style) {
  bool eastAsianFace = false;
  for (std::size_t start = 0; start < style.size();) {
    std::size_t end = std::min(style.find(';', start), style.size());
    std::u32string_view declaration = style.substr(start, end - start);
    start = end + 1;
    std::size_t colon = declaration.find(':');
    if (colon == std::u32string_view::npos) continue;
    Text name = lowerAscii(trimmed(declaration.substr(0, colon)));
    std::u32string_view value = trimmed(declaration.substr(colon + 1));
    if (std::size_t important = value.find('!'); important != std::u32string_view::npos) value = trimmed(value.substr(0, important));
    Text v = lowerAscii(value);
    if (name == "font-weight") {
      look.bold = v == "bold" || v == "bolder" || (v.size() == 3 && v >= "600" && v <= "900");
    } else if (name == "font-style") {
      look.italic = v == "italic" || v == "oblique";
    } else if (name == "text-decoration" || name == "text-decoration-line") {
      look.underline = v.find("underline") != Text::npos;
    } else if (name == "color") {
      if (Text c = colourOf(value); !c.empty())
        look.colour = c;
      else if (v == "windowtext" || v == "auto" || v == "inherit")
        look.colour.clear();  // the colour of the text as it is
    } else if (name == "font-size") {
      if (Text s = sizeOf(v); !s.empty()) look.size = s;
    } else if (name == "font-family" || name == "mso-fareast-font-family") {
      // The face of Chinese text, which Word and WPS name for East Asian scripts apart from the
      // face of Latin letters, is the one a seller sees.
      bool eastAsian = name != "font-family";
      if (std::u16string f = faceOf(value); !f.empty() && (eastAsian || !eastAsianFace)) look.font = f;
      eastAsianFace = eastAsianFace || eastAsian;
    } else if (name == "background" || name == "background-color" || name == "mso-highlight") {
      // The colour among the shorthand's words; none or transparent takes it away.
      Text found;
      for (std::size_t at = 0; at < v.size();) {
        std::size_t next = v.compare(at, 4, "rgb(") == 0 ? v.find(')', at) : v.find(' ', at);
        next = next == Text::npos ? v.size() : next + (v[next] == ')');
        if (Text c = colourOf(value.substr(at, next - at)); !c.empty()) found = c;
        at = next + 1;
      }
      if (!found.empty())
        look.background = found;
      else if (v == "none" || v == "transparent")
        look.background.clear();
    }
  }
}

Look within(const Look& around, const Element& element) {
  Look look = around;
  std::string_view tag = element.tag;
  if (tag == "b" || tag == "strong") look.bold = true;
  if (tag == "i" || tag == "em") look.italic = true;
  if (tag == "u" || tag == "ins") look.underline = true;
  if (tag == "a") {
    if (std::u16string l = linkOf(element.href); !l.empty()) look.link = l;
  }
  if (tag == "font") {
    if (Text c = colourOf(element.color); !c.empty()) look.colour = c;
    if (Text size = fontElementSize(element.size); !size.empty()) look.size = size;
    if (std::u16string f = faceOf(element.face); !f.empty()) look.font = f;
  }
  addDeclarations(look, element.style);
  return look;
}

namespace {

// A value inside an attribute's quotes, or a declaration's: what would end either as a reference.
std::optional<std::string_view> attributeEscape(char32_t code) {
  switch (code) {
    case '&': return "&amp;";
    case '"': return "&quot;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    default:
      if (!isTextCharacter(code)) return "";
      return std::nullopt;
  }
}

void appendText(Text& out, std::u16string_view text, TextCodec& codec) {
  for (std::size_t start = 0;;) {
    std::size_t end = std::min(text.find(u'\n', start), text.size());
    if (start > 0) out += "<br />";
    appendTextForm(out, text.substr(start, end - start), codec);
    if (end == text.size()) break;
    start = end + 1;
  }
}

}  // namespace

namespace {

// Blanks show no look but a background's or an underline's.
Look shownLook(const TextPiece& piece) {
  bool blank = std::all_of(piece.text.begin(), piece.text.end(), [](char16_t c) { return c == u' ' || c == 0xA0; });
  if (!blank) return piece.look;
  Look look;
  look.background = piece.look.background;
  look.underline = piece.look.underline;
  look.link = piece.look.link;
  return look;
}

}  // namespace

void appendPieces(Text& out, const std::vector<TextPiece>& given, TextCodec& codec) {
  std::vector<TextPiece> pieces = given;
  for (TextPiece& piece : pieces) piece.look = shownLook(piece);
  for (std::size_t i = 0; i < pieces.size();) {
    const Look& look = pieces[i].look;
    std::size_t end = i;
    while (end < pieces.size() && pieces[end].look == look) ++end;
    Text closing;
    if (!look.link.empty()) {
      out += "<a href=\"";
      appendPageForm(out, look.link, codec, attributeEscape);
      out += "\">";
      closing = "</a>";
    }
    Text style;
    auto declare = [&](std::string_view name, std::string_view value) {
      if (value.empty()) return;
      if (!style.empty()) style += " ";
      style.append(name).append(": ").append(value).append(";");
    };
    declare("color", look.colour);
    declare("background-color", look.background);
    declare("font-size", look.size);
    if (!look.font.empty()) declare("font-family", pageForm(look.font, codec, attributeEscape));
    if (!style.empty()) {
      out.append("<span style=\"").append(style).append("\">");
      closing.insert(0, "</span>");
    }
    for (auto [on, open, close] : {std::tuple{look.bold, "<b>", "</b>"}, {look.italic, "<i>", "</i>"}, {look.underline, "<u>", "</u>"}})
      if (on) {
        out += open;
        closing.insert(0, close);
      }
    for (; i < end; ++i) appendText(out, pieces[i].text, codec);
    out += closing;
  }
}

}  // namespace pricelist
