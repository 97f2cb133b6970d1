#!/usr/bin/python3
"""A seller's week with LibreOffice Writer: the program builds the page; Writer opens it, names and
prices are typed into its cells and it is saved as HTML (Writer's own markup, UTF-8); two pictures
come and one goes; the program builds again and keeps what was typed. Afterwards every kept row
holds what was typed, the new rows are empty, the removed picture's row is gone, the page Writer
saved is kept byte for byte, and the page still shows every picture in Chromium and in Writer.
Then Writer opens the program's page (gb2312) and saves it once more, and a second rebuild still
keeps every text, the characters of Latin-1 that GB2312 lacks among them.

Usage: round_trip.py MAKE_PAGE   (run by Debian's /usr/bin/python3, which has the uno module)
"""
import glob
import html.parser
import os
import re
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_page  # noqa: E402
import rebuilt  # noqa: E402  (the folder, the rebuild, the page in Chromium and Writer)
import writer  # noqa: E402

PICTURES = ["1.png", "2.png", "10.png", "a&b.png", "50%.png", "#1.png", "图片 一.png", "乗.png", "\U0001F600.png"]
REMOVED = "2.png"
ADDED = ["3.png", "新品 A.png"]

# What is typed into each picture's row: number, name, price. Markup characters, a line break,
# characters GB2312 lacks (喆, €), one row left as it was and one with only a price.
TYPED = {
    "1.png": ("1", "红色连衣裙 & <夏款>", "99元"),
    "2.png": ("2", "要删掉的", "1元"),
    "10.png": ("3", "第一行\n第二行", "10.5"),
    "a&b.png": ("4", "引号 \"双\" '单'", "€12"),
    "50%.png": ("", "", "半价 50%"),
    "#1.png": ("6", "喆 牌茶杯", "¥8"),
    "图片 一.png": ("7", "一号", "7元"),
    "乗.png": ("8", "© ® ° ± × ÷ · é", "¥5"),
    "\U0001F600.png": ("9", "笑脸", "0元"),
}


def colour(shade):
    return shade, 200 - shade // 2, 120


class Writer(writer.Office):
    """A headless Writer that fills cells in as a seller types them."""

    def fill_and_save(self, page, cells):
        """cells: {"C2": text, ...}; saves the page over itself as Writer's HTML."""
        with self.editing(page) as p:
            for name, text in cells.items():
                p.type(name, text)
            p.save("HTML (StarWriter)")


class Rows(html.parser.HTMLParser):
    """The page's table as a browser reads it: per row the image sources and the cells' texts."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.rows, self.cell = [], None

    def handle_starttag(self, tag, attrs):
        if tag == "tr":
            self.rows.append({"cells": [], "src": []})
        elif tag == "td":
            self.cell = []
            self.rows[-1]["cells"].append(self.cell)
        elif tag == "br" and self.cell is not None:
            self.cell.append("\n")
        elif tag == "img":
            self.rows[-1]["src"].append(dict(attrs).get("src"))

    handle_startendtag = handle_starttag

    def handle_endtag(self, tag):
        if tag == "td":
            self.cell = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell.append(data)


def page_rows(page_bytes):
    parser = Rows()
    parser.feed(page_bytes.decode("gbk"))
    rows = []
    for row in parser.rows[1:]:
        texts = ["".join(c).strip(" \xa0") for c in row["cells"]]
        rows.append((row["src"], texts))
    return rows


def source_of(name):
    """The image source the program writes for a picture's name, as a parser reads it: "%" and "#"
    percent-encoded; "&" and what GB2312 lacks are references, which the parser resolves."""
    return name.replace("%", "%25").replace("#", "%23")


def check_texts(page_bytes, by_source, expected, when, failures):
    """Every row of the page holds what was typed for its picture, and no row is missing."""
    shown = {by_source.get(srcs[0], srcs[0]): texts for srcs, texts in page_rows(page_bytes)}
    if set(shown) != expected:
        failures.append(f"{when}: rows {sorted(shown)} instead of {sorted(expected)}")
    for name in expected:
        want = TYPED.get(name, ("", "", ""))
        got = shown.get(name)
        if got is None:
            continue
        got = (got[0], got[2], got[3])
        if got != want:
            failures.append(f"{when}: {name}: {got!r} instead of {want!r}")


def main():
    make_page = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory(prefix="round-trip-") as work:
        colours = [(name, colour(i * 20)) for i, name in enumerate(PICTURES)]
        folder, page = rebuilt.built_folder(work, "店铺 图片", colours, make_page)

        order = [srcs[0] for srcs, _ in page_rows(open(page, "rb").read())]
        by_source = {source_of(n): n for n in PICTURES}
        cells = {}
        for r, source in enumerate(order, start=2):  # row 1 is the header
            typed = TYPED.get(by_source[source])
            if typed:
                for column, text in zip("ACD", typed):
                    if text:
                        cells[f"{column}{r}"] = text
        with Writer() as writer:
            writer.fill_and_save(page, cells)
            saved = open(page, "rb").read()
            print("Writer saved", len(saved), "bytes, charset", re.search(rb"charset=([\w-]+)", saved).group(1).decode())

            os.remove(os.path.join(folder, REMOVED))
            for i, name in enumerate(ADDED):
                rebuilt.plain_picture(os.path.join(folder, name), colour(200 - i * 30))
            said = rebuilt.rebuild(make_page, folder)
            print(said)
            expected = {n for n in PICTURES + ADDED if n != REMOVED}
            check_texts(open(page, "rb").read(), by_source, expected, "first rebuild", failures)
            filled = len([n for n in TYPED if n != REMOVED])
            # A page Writer saved is no longer the program's own: who deleted a row from it, if
            # anyone, no one can tell, and the blank rows are said as that.
            report = (f"保留了 {filled} 行填好的名称和价格；加了 {len(ADDED)} 行空白的行（给新图片，或者给删掉过行的图片）；"
                      "已经不在文件夹里的图片 1 张，去掉了它们的行（备份里还有）。")
            if report not in said:
                failures.append(f"the message does not say: {report}")

            # The program's own page through Writer once more: what it wrote must read back.
            writer.fill_and_save(page, {})
            again = rebuilt.rebuild(make_page, folder)
            check_texts(open(page, "rb").read(), by_source, expected, "second rebuild", failures)
            if f"保留了 {filled} 行" not in again:
                failures.append(f"the second rebuild does not keep {filled} rows: {again}")

        copies = glob.glob(os.path.join(folder, "报价单备份", "报价单-*.html"))
        first = [c for c in copies if open(c, "rb").read() == saved]
        if len(copies) != 2 or len(first) != 1:
            failures.append(f"the page Writer saved is not kept byte for byte: {copies}")
        elif os.path.basename(first[0]) not in said:
            failures.append("the message does not say where the copy is")

        want = f"images={len(expected)} loaded={len(expected)} rows={len(expected) + 1} header=序号|图片|名称|价格"
        text = rebuilt.check_views(folder, work, want, len(expected), failures)
        if "红色连衣裙" not in text:
            failures.append("writer: the kept name is not on the page")
    return check_page.finish(failures)


if __name__ == "__main__":
    sys.exit(main())
