"""A price-list page as its reader sees it, whoever wrote it (the program, Writer with any of its
filters, Word, WPS): the paragraphs above and below the table, and the table's rows, each cell's
characters with the formatting each shows (bold, italics, underline, colour, size, background, a
link), the pictures of each row and their sizes. Two pages compare as what a seller would see,
whatever markup each uses for it.

Font faces are left out: Writer names its own default face around every run of Chinese.
"""
import html.parser
import re

# HTML's font sizes 1 to 7 in points, as browsers and Writer read them.
FONT_SIZES = {"1": 8, "2": 10, "3": 12, "4": 14, "5": 18, "6": 24, "7": 36}
COLOURS = {"red": "#ff0000", "yellow": "#ffff00", "blue": "#0000ff", "black": "#000000", "white": "#ffffff",
           "green": "#008000", "windowtext": "#000000"}
CM_PER_PX = 2.54 / 96


def colour(value):
    value = value.strip().lower()
    if value in COLOURS:
        return COLOURS[value]
    m = re.fullmatch(r"rgb\(\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*\)", value)
    if m:
        return "#%02x%02x%02x" % tuple(int(g) for g in m.groups())
    if re.fullmatch(r"#[0-9a-f]{3}", value):
        return "#" + "".join(c * 2 for c in value[1:])
    return value


def points(value):
    m = re.fullmatch(r"([\d.]+)\s*(pt|px)?", value.strip().lower())
    if not m:
        return None
    n = float(m.group(1))
    return round(n * 0.75 if m.group(2) == "px" else n, 1)


def style_features(style):
    """The formatting a style attribute gives what it holds."""
    found = {}
    for part in style.split(";"):
        if ":" not in part:
            continue
        name, value = (p.strip().lower() for p in part.split(":", 1))
        if name == "font-weight" and (value == "bold" or value.isdigit() and int(value) >= 600):
            found["bold"] = True
        elif name == "font-style" and value == "italic":
            found["italic"] = True
        elif name == "text-decoration" and "underline" in value:
            found["underline"] = True
        elif name == "color":
            found["colour"] = colour(value)
        elif name == "font-size" and points(value):
            found["size"] = points(value)
        elif name in ("background", "background-color", "mso-highlight") and value not in ("transparent", "none"):
            found["background"] = colour(value.split()[0])
        elif name == "font":  # Word's shorthand, only on its list spacers
            pass
    return found


def length_px(value):
    """A CSS length in pixels: px, pt, in, cm."""
    m = re.fullmatch(r"([\d.]+)\s*(px|pt|in|cm|mm)?", value.strip().lower())
    if not m:
        return None
    n, unit = float(m.group(1)), m.group(2) or "px"
    return round(n * {"px": 1, "pt": 96 / 72, "in": 96, "cm": 96 / 2.54, "mm": 96 / 25.4}[unit])


class Cell:
    def __init__(self, attrs):
        self.characters = []  # (character, formatting as a sorted tuple)
        self.pictures = []    # (source, width, height)
        self.colspan = int(attrs.get("colspan") or 1)
        self.rowspan = int(attrs.get("rowspan") or 1)

    def text(self):
        return re.sub(r"\s+", " ", "".join(c for c, _ in self.characters)).strip()

    def shown(self):
        """Its characters with their formatting, spaces left out: what two pages must agree on."""
        return tuple((c, f) for c, f in self.characters if not c.isspace())


class Page(html.parser.HTMLParser):
    def __init__(self, text):
        super().__init__(convert_charrefs=True)
        self.before, self.after = [], []  # paragraphs: lists of (character, formatting)
        self.outside_pictures = []
        self.rows = []                    # lists of Cell
        self.stack = []                   # (tag, formatting it gives)
        self.styles = {}                  # class name -> formatting, from the style sheet
        self.depth = 0                    # of tables
        self.cell = None
        self.paragraph = None
        self.in_style = False
        self.in_ignored = 0
        self.feed(text)
        self.close()
        self._without_base_size()

    def _without_base_size(self):
        """The size most characters have is the page's own (12pt in Writer's XHTML, 10.5pt in WPS's
        pages), no formatting of the seller's."""
        runs = [p for p in self.before + self.after] + [c.characters for row in self.rows for c in row]
        sizes = {}
        for run in runs:
            for c, f in run:
                if not c.isspace():
                    size = dict(f).get("size")
                    sizes[size] = sizes.get(size, 0) + 1
        base = max(sizes, key=sizes.get) if sizes else None
        if base is None:
            return
        for run in runs:
            run[:] = [(c, tuple((k, v) for k, v in f if not (k == "size" and v == base))) for c, f in run]

    # The style sheet's classes, for the pages Writer's XHTML filter writes.
    def handle_starttag(self, tag, attrs):
        attrs = {k: (v or "") for k, v in attrs}
        if tag == "style":
            self.in_style = True
            return
        if tag in ("script", "title"):
            self.in_ignored += 1
            return
        if tag == "table":
            self.depth += 1
            return
        if tag == "tr" and self.depth == 1:
            self.rows.append([])
            return
        if tag in ("td", "th") and self.depth == 1 and self.rows:
            self.cell = Cell(attrs)
            self.rows[-1].append(self.cell)
        if tag in ("p", "div", "li", "h1", "h2", "h3") and self.depth == 0:
            self.paragraph = []
            (self.before if not self.rows else self.after).append(self.paragraph)
        if tag == "img":
            source = attrs.get("src", "")
            style = attrs.get("style", "")
            width = attrs.get("width")
            height = attrs.get("height")
            m = re.search(r"(?:^|;)\s*width\s*:\s*([^;]+)", style)
            if m:
                width = length_px(m.group(1))
            m = re.search(r"(?:^|;)\s*height\s*:\s*([^;]+)", style)
            if m:
                height = length_px(m.group(1))
            picture = (source, int(width) if width else None, int(height) if height else None)
            if self.cell is not None:
                self.cell.pictures.append(picture)
            else:
                self.outside_pictures.append(picture)
            return
        if tag == "br":
            self._characters("\n")
            return
        features = {}
        if tag in ("b", "strong"):
            features["bold"] = True
        elif tag in ("i", "em"):
            features["italic"] = True
        elif tag == "u":
            features["underline"] = True
        elif tag == "a" and attrs.get("href"):
            features["link"] = attrs["href"]
        elif tag == "font":
            if attrs.get("color"):
                features["colour"] = colour(attrs["color"])
            if attrs.get("size") in FONT_SIZES:
                features["size"] = FONT_SIZES[attrs["size"]]
        for name in attrs.get("class", "").split():
            # A link's own look (Writer's XHTML gives it a class) is the link's, no formatting.
            features.update({k: v for k, v in self.styles.get(name, {}).items()
                             if tag != "a" or k not in ("colour", "underline")})
        features.update(style_features(attrs.get("style", "")))
        if tag in ("td", "th", "p", "div", "li", "span", "font", "b", "strong", "i", "em", "u", "a", "h1", "h2", "h3", "sup", "sub"):
            self.stack.append((tag, features))

    def handle_startendtag(self, tag, attrs):
        self.handle_starttag(tag, attrs)
        if tag not in ("img", "br"):
            self.handle_endtag(tag)

    def handle_endtag(self, tag):
        if tag == "style":
            self.in_style = False
            return
        if tag in ("script", "title"):
            self.in_ignored = max(0, self.in_ignored - 1)
            return
        if tag == "table":
            self.depth -= 1
            return
        for i in range(len(self.stack) - 1, -1, -1):
            if self.stack[i][0] == tag:
                del self.stack[i:]
                break
        if tag in ("td", "th") and self.depth == 1:
            self.cell = None
        if tag in ("p", "div", "li", "h1", "h2", "h3"):
            self.paragraph = None

    def handle_data(self, data):
        if self.in_style:
            for names, body in re.findall(r"([^{}]+)\{([^}]*)\}", data):
                for name in names.split(","):
                    name = name.strip()
                    if name.startswith("."):
                        self.styles[name[1:]] = style_features(body)
            return
        if self.in_ignored:
            return
        self._characters(data)

    def _characters(self, data):
        features = {}
        for _, f in self.stack:
            features.update(f)
        formatting = tuple(sorted(features.items()))
        target = self.cell.characters if self.cell is not None else self.paragraph
        if target is None:
            if self.depth or not data.strip():
                return
            self.paragraph = []
            (self.before if not self.rows else self.after).append(self.paragraph)
            target = self.paragraph
        target.extend((c, formatting) for c in data.replace("\xa0", " "))

    # What a seller sees.
    def paragraphs(self, where):
        """The paragraphs above or below the table that hold text: each its text and its characters."""
        out = []
        for p in self.before if where == "before" else self.after:
            text = re.sub(r"\s+", " ", "".join(c for c, _ in p)).strip()
            if text:
                out.append((text, tuple((c, f) for c, f in p if not c.isspace())))
        return out

    def picture_rows(self):
        """The rows that show a picture, in order: (its source, the row's cells)."""
        return [(pictures[0], row) for row in self.rows
                for pictures in [[p for c in row for p in c.pictures]] if pictures]

    def header(self):
        return [c.text() for c in self.rows[0]] if self.rows else []


def read(path):
    """The page of that file, in the character set it declares."""
    raw = open(path, "rb").read()
    m = re.search(rb"charset=[\"']?([\w-]+)", raw[:2000])
    charset = m.group(1).decode().lower() if m else "utf-8"
    if charset in ("gb2312", "gbk"):
        charset = "gb18030"  # what GBK pages are read as
    return Page(raw.decode(charset, errors="replace"))
