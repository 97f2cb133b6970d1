#!/usr/bin/python3
"""A seller's season over one folder of photos: rounds of pictures added and removed, the page
edited in LibreOffice Writer between them (through UNO, as the seller edits it: names and prices
typed, a column inserted, rows moved, a heading row, the 价格 header renamed, cells merged, a link,
font sizes, bold and colours, a picture resized, a title above the table and notes below it, a row
deleted) and saved with each of Writer's HTML filters, then rebuilt with 是 each time.

After every round: every earlier page is in 报价单备份 byte for byte; each text with its
formatting, the rows' order, the headings, the header's texts and the pictures' sizes are where the
seller left them, or the question named what could not be kept; new pictures have blank rows where
the folder's order puts them among the kept rows; the message's numbers are the page's; the page
shows every picture in Chromium and in the PDF Writer makes of it (through UNO), each at its width.
Pictures of each round's page in Chromium and in that PDF are left in OUT for a person to look at.
An unchanged page rebuilt comes back byte for byte.

Usage: season.py MAKE_PAGE [OUT]   (Debian's /usr/bin/python3, which has the uno module)
"""
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_page  # noqa: E402
import page_model  # noqa: E402
import writer  # noqa: E402

PAGE = "报价单.html"
KEPT = "报价单备份"
WIDTH = 100

# Photos as sellers name them: Chinese, spaces, &, the extensions cameras and phones give.
FIRST = ([f"夏季连衣裙 {i:02d}.jpg" for i in range(1, 13)] + [f"IMG_{2024 + i}.JPG" for i in range(8)] +
         [f"T恤&短裤 {i}.PNG" for i in range(1, 9)] + [f"凉鞋 款{i}.jpeg" for i in range(1, 9)])


def photo(path, i):
    """A photo of its own colour and number, landscape, portrait or square as cameras take them."""
    w, h = [(800, 600), (600, 800), (1024, 768), (640, 640)][i % 4]
    colour = f"rgb({(i * 53) % 256},{(90 + i * 31) % 256},{(200 + i * 17) % 256})"
    kind = "PNG24:" if path.upper().endswith(".PNG") else "JPG:"
    subprocess.run(["convert", "-size", f"{w}x{h}", f"xc:{colour}", "-fill", "white", "-pointsize", str(h // 4),
                    "-gravity", "center", "-annotate", "0", str(i), "-strip", kind + path], check=True)


def source_name(source):
    """The file an image source of any of the pages names."""
    name = urllib.parse.unquote(source)
    while name.startswith("./"):
        name = name[2:]
    return name.rsplit("/", 1)[-1]


class Season:
    def __init__(self, make_page, work, out):
        self.make_page, self.work, self.out = make_page, work, out
        self.folder = os.path.join(work, "夏季 新款&图片")
        self.page = os.path.join(self.folder, PAGE)
        self.failures = []
        self.count = 0  # pictures made so far, each its own number
        self.width = WIDTH

    def fail(self, round_name, what):
        self.failures.append(f"{round_name}: {what}")

    def add(self, names):
        for name in names:
            self.count += 1
            photo(os.path.join(self.folder, name), self.count)

    def remove(self, names):
        for name in names:
            os.remove(os.path.join(self.folder, name))

    def pictures(self):
        return sorted(n for n in os.listdir(self.folder) if os.path.isfile(os.path.join(self.folder, n))
                      and not n.startswith(".~lock") and n != PAGE and not n.endswith(".htm"))

    def build(self, answer="keep"):
        return subprocess.run([self.make_page, self.folder, answer, str(self.width)], check=True,
                              capture_output=True, text=True).stdout

    # A round.
    def round(self, name, filter_name, edit, added=(), removed=(), width=None, expect=None):
        """The seller edits the page in Writer (`edit` on a writer.Page) and saves it with
        `filter_name`, changes the folder, and builds again with 是; then every check."""
        with writer.Office() as office:
            with office.editing(self.page) as p:
                edit(p)
                p.save(filter_name)
        saved = open(self.page, "rb").read()
        with open(os.path.join(self.out, f"{name}-saved.html"), "wb") as f:
            f.write(saved)
        before = page_model.read(self.page)
        self.remove(removed)
        self.add(added)
        if width:
            self.width = width
        said = self.build()
        print(f"--- {name} ({filter_name}): {said.strip()}")
        self.check_copy(name, saved)
        after = page_model.read(self.page)
        self.check_kept(name, before, after, set(added), set(removed), expect or {})
        self.check_message(name, said, before, after, set(added), set(removed))
        self.look(name, after)

    # What must hold after each round.
    def check_copy(self, name, saved):
        copies = [c for c in glob.glob(os.path.join(self.folder, KEPT, "*.html")) if open(c, "rb").read() == saved]
        if not copies:
            self.fail(name, "the page Writer saved is not in 报价单备份 byte for byte")

    def check_kept(self, name, before, after, added, removed, expect):
        named = set(expect.get("named", ()))  # rows the question must name instead of keeping them
        if after.header() != before.header():
            self.fail(name, f"the header {after.header()} is not the seller's {before.header()}")
        was = [(source_name(p[0]), row) for p, row in before.picture_rows()]
        now = [(source_name(p[0]), row) for p, row in after.picture_rows()]
        now_names = [n for n, _ in now]
        pictures = set(self.pictures())
        if set(now_names) != pictures or len(now_names) != len(pictures):
            self.fail(name, f"rows {sorted(now_names)} for the pictures {sorted(pictures)}")
        # The kept rows in the seller's order, each with its texts and their formatting.
        kept = [n for n, _ in was if n in pictures and n not in named]
        if [n for n in now_names if n in kept] != kept:
            self.fail(name, f"the order {[n for n in now_names if n in kept]} is not the seller's {kept}")
        rows_now = dict(now)
        for picture, row in was:
            if picture not in pictures or picture in named or picture not in rows_now:
                continue
            texts_before = [c.shown() for c in row if not c.pictures]
            texts_after = [c.shown() for c in rows_now[picture] if not c.pictures]
            if texts_before != texts_after:
                self.fail(name, f"{picture}: {[c.text() for c in rows_now[picture]]} instead of {[c.text() for c in row]}"
                                f" (or their formatting differs)")
            size_before = next(p for c in row for p in c.pictures)[1:]
            size_after = next(p for c in rows_now[picture] for p in c.pictures)[1:]
            resized = size_before[0] is not None and size_before[0] != before_width(before)
            if resized and size_after[0] != size_before[0]:
                self.fail(name, f"{picture} resized to {size_before} comes back at {size_after}")
        # New pictures: blank rows, right behind the row of the picture before them in the folder.
        order = sorted(pictures)
        for picture in pictures - {n for n, _ in was}:
            row = rows_now.get(picture)
            if row and any(c.text() for c in row):
                self.fail(name, f"the new picture {picture}'s row is not blank: {[c.text() for c in row]}")
            earlier = [n for n in order[:order.index(picture)] if n in now_names]
            at = now_names.index(picture) if picture in now_names else -1
            if earlier and at > 0 and now_names[at - 1] not in earlier:
                self.fail(name, f"the new picture {picture} is not behind a picture before it in the folder")
        # Rows without a picture (headings) before the picture row they stood before.
        self.check_headings(name, before, after, pictures)
        for where in ("before", "after"):
            if before.paragraphs(where) != after.paragraphs(where):
                self.fail(name, f"the text {where} the table: {[t for t, _ in after.paragraphs(where)]} instead of "
                                f"{[t for t, _ in before.paragraphs(where)]} (or its formatting differs)")

    def check_headings(self, name, before, after, pictures):
        def headings(page):
            found, waiting = {}, []
            for row in page.rows[1:]:
                sources = [p[0] for c in row for p in c.pictures]
                if sources:
                    for text in waiting:
                        found[text] = source_name(sources[0])
                    waiting = []
                elif any(c.text() for c in row):
                    waiting.append(" ".join(c.text() for c in row if c.text()))
            for text in waiting:
                found[text] = None  # below the last picture row
            return found
        was, now = headings(before), headings(after)
        for text, picture in was.items():
            if picture is not None and picture not in pictures:
                continue
            if now.get(text, "missing") != picture:
                self.fail(name, f"the heading {text!r} stands before {now.get(text, 'nothing')}, not before {picture}")

    def check_message(self, name, said, before, after, added, removed):
        filled = sum(1 for p, row in before.picture_rows()
                     if source_name(p[0]) not in removed and any(c.text() for c in row if not c.pictures))
        gone = sum(1 for p, _ in before.picture_rows() if source_name(p[0]) in removed)
        m = re.search(r"保留了 (\d+) 行填好的名称和价格", said)
        if not m or int(m.group(1)) != filled:
            self.fail(name, f"the message does not say {filled} rows filled in were kept")
        m = re.search(r"已经不在文件夹里的图片 (\d+) 张", said)
        if not m or int(m.group(1)) != gone:
            self.fail(name, f"the message does not say {gone} pictures went")

    def look(self, name, after):
        """The page in Chromium and in Writer's PDF: every picture there, each at its width; their
        pictures into OUT."""
        rows = len([r for r in after.rows])
        pictures = len(after.picture_rows()) + len(after.outside_pictures)
        report = check_page.chromium_report(self.folder)
        m = re.match(r"images=(\d+) loaded=(\d+) rows=(\d+)", report)
        if not m or int(m.group(1)) != pictures or int(m.group(2)) != pictures or int(m.group(3)) != rows:
            self.fail(name, f"chromium: {report[:200]} for {pictures} pictures in {rows} rows")
        shot = os.path.join(self.out, f"{name}-chromium.png")
        browser = shutil.which("chromium") or shutil.which("chromium-browser")
        profile = tempfile.mkdtemp(prefix="chromium-profile-")
        args = [browser, "--headless", "--disable-gpu", "--user-data-dir=" + profile, "--window-size=900,1400",
                "--screenshot=" + shot, "file://" + urllib.parse.quote(self.page)]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")
        subprocess.run(args, capture_output=True, timeout=120)
        shutil.rmtree(profile, ignore_errors=True)
        pdf = os.path.join(self.out, f"{name}.pdf")
        with writer.Office() as office:
            office.pdf(self.page, pdf)
        shown = check_page.pdf_pictures(pdf)
        if len(shown) != pictures:
            self.fail(name, f"writer: {len(shown)} pictures in the PDF, {pictures} on the page")
        widths = [p[1] for _, row in after.picture_rows() for c in row for p in c.pictures[:1]]
        for (own, at), width in zip(shown, widths):
            if width and abs(at - width) > 2:
                self.fail(name, f"writer: a picture {own} pixels wide is shown {at} wide, not {width}")
        beyond = check_page.words_beyond_the_page(pdf)
        if beyond:
            self.fail(name, f"writer: the table is wider than the page: {beyond[:5]}")
        subprocess.run(["pdftoppm", "-r", "50", "-png", "-f", "1", "-l", "2", pdf, os.path.join(self.out, f"{name}-writer")],
                       check=True)


def before_width(page):
    """The width most of the page's pictures have: the page's own."""
    widths = [p[1] for p, _ in page.picture_rows()]
    return max(set(widths), key=widths.count) if widths else None


def main():
    make_page = sys.argv[1]
    out = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else tempfile.mkdtemp(prefix="season-"))
    os.makedirs(out, exist_ok=True)
    # The folder stays in OUT, with the page Writer saved in each round beside the pictures.
    work = os.path.join(out, "work")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    if True:
        s = Season(make_page, work, out)
        os.mkdir(s.folder)
        s.add(FIRST)
        s.build()
        names = s.pictures()

        def fill(p):
            """Names and prices in every row, a column of colours after the names, a few names
            larger, one linked, one price in bold."""
            for row, picture in sorted(p.picture_rows().items()):
                p.type(f"C{row}", f"{picture.rsplit('.', 1)[0]} 新款")
                p.type(f"D{row}", f"{50 + row}元")
            p.insert_column_after("C", "颜色")
            for row in p.picture_rows():
                p.type(f"D{row}", ["红", "白", "蓝"][row % 3])
            p.font_size("C2", 14)
            p.font_size("C5", 16)
            p.link("C3", "https://item.taobao.com/item.htm?id=1001")
            p.bold("E4")

        s.round("1-filled", "HTML (StarWriter)", fill, added=["夏季连衣裙 13.jpg", "IMG_2032.JPG"], removed=[names[5]])

        def order(p):
            """Three best sellers to the top, a heading row, the price header renamed, a title."""
            rows = p.picture_rows()
            p.type("E1", "单价(元)")
            for picture in [rows[10], rows[14], rows[20]]:
                p.move_row(p.row_of(picture), 2)
            p.heading_row(6, "夏季新款")
            p.paragraph_above("本周报价", bold=True, points=16)

        s.round("2-ordered", "HTML", order, added=["凉鞋 款9.jpeg"], removed=[names[0]])

        def merge(p):
            """Two prices merged into one cell, a picture shown larger, a highlight, a red note."""
            rows = sorted(p.picture_rows())
            p.merge(f"E{rows[8]}", f"E{rows[9]}")
            p.resize_picture(p.picture_rows()[rows[3]], 150)
            p.highlight(f"C{rows[4]}", 0xFFFF00)
            p.paragraph_below("注：以上价格含运费，量大可议", rgb=0xFF0000)
            s.merged.extend([p.picture_rows()[rows[8]], p.picture_rows()[rows[9]]])

        s.merged = []
        s.round("3-merged", "XHTML", merge, added=["T恤&短裤 9.PNG", "T恤&短裤 10.PNG"],
                expect={"named": s.merged})

        def delete(p):
            """A row deleted whose picture stays in the folder; italics and underline; a link."""
            rows = sorted(p.picture_rows())
            p.delete_row(rows[-2])
            p.italic(f"C{rows[2]}")
            p.underline(f"D{rows[3]}")
            p.link(f"C{rows[6]}", "https://shop.example.com/sandals")

        s.round("4-deleted", "HTML (StarWriter)", delete, removed=["IMG_2025.JPG", "IMG_2026.JPG"])

        s.round("5-wider", "HTML", lambda p: p.type("C3", "改了名字"), added=["凉鞋 款10.jpeg"], width=120)

        def again(p):
            """Another column inserted and a row moved, font sizes."""
            p.insert_column_after("D", "库存")
            for row in p.picture_rows():
                p.type(f"E{row}", str(row * 3))
            rows = sorted(p.picture_rows())
            p.move_row(rows[-1], rows[1])
            p.font_size(f"C{rows[5]}", 9)

        s.round("6-column-again", "XHTML", again, added=["IMG_2040.JPG"], removed=["夏季连衣裙 13.jpg"])

        # Built again with nothing changed, twice: the same bytes.
        once = open(s.page, "rb").read()
        s.build()
        if open(s.page, "rb").read() != once:
            s.fail("7-unchanged", "the page rebuilt with nothing changed differs")
        s.build()
        if open(s.page, "rb").read() != once:
            s.fail("7-unchanged", "the page rebuilt a second time differs")
        print("pictures of each round's page:", out)
        return check_page.finish(s.failures)


if __name__ == "__main__":
    sys.exit(main())
