#!/usr/bin/env python3
"""Looks at the page as a seller does: in a browser the table has a header row and a row per
picture, and each row shows its own picture (told apart by colour and width); converted by a word
processor the table and each row's picture are kept.

Usage: check_page.py MAKE_PAGE   (the tool that builds the page of a folder)
"""
import contextlib
import html
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

# Names a seller's folder may hold: characters HTML and URLs treat specially, GBK text, characters
# GBK lacks, several dots, a leading dot, numbers Explorer sorts as numbers, spaces at either end
# (which browsers strip from an address unless they are escaped). Several are there for a fault
# that would send their row to another picture of the folder or to none: "50%25.png" is read as
# "50%.png" unless its % is escaped, "a&amp;b.png" as "a&b.png" unless its & is; the smiley of
# "\U0001F600.png" dropped leaves ".png", and of "杯\U0001F600.png" a name that is not there.
NAMES = ["1.png", "2.png", "10.png", "a&b.png", "a&amp;b.png", "50%.png", "50%25.png", "#1.png", "a+b=c;d'e.png",
         "[x]{y}^`~!@$,.png", "图片 一.png", "乗.png", "產品.png", "\U0001F600.png", "杯\U0001F600.png", "한글.png",
         "€5.png", "a.b.c.png", ".png", " lead.png", "  two.png", "trail.png ", "相机 800x600.png"]
WIDTH = 100  # the program's default


def picture(i):
    """Each picture its own colour and its own width, so that a row tells which one it shows: its
    colour, width and height. One is as large as a camera's, which a word processor would show at
    its own size without a height."""
    colour = (i * 11 % 256, 250 - i * 9, (60 + i * 37) % 256)
    return (colour, 800, 600) if NAMES[i].startswith("相机") else (colour, 40 + i, 30)


def height_at_width(i):
    _, w, h = picture(i)
    return (2 * WIDTH * h + w) // (2 * w)


# The rows in the order of the listing make_page builds from (UTF-16 code units).
ROWS = sorted(range(len(NAMES)), key=lambda i: NAMES[i].encode("utf-16-be"))


def make_pictures(folder):
    for i, name in enumerate(NAMES):
        (r, g, b), width, height = picture(i)
        # No gamma or colour profile chunk: the browser then draws the colour exactly.
        subprocess.run(["convert", "-size", f"{width}x{height}", f"xc:rgb({r},{g},{b})", "-strip",
                        "-define", "png:exclude-chunks=all", "PNG24:" + os.path.join(folder, name)], check=True)


def shown(i):
    """What a row showing picture i reports: its colour in the middle, its own width and the size
    it is shown at."""
    (r, g, b), width, _ = picture(i)
    return f"{r},{g},{b}/{width}/{WIDTH}x{height_at_width(i)}"


def chromium_report(folder, page="报价单.html", rows_shown=False):
    """Loads the page in an iframe of a probe page, which writes what it finds into its title;
    with rows_shown, also which picture each row shows."""
    probe = os.path.join(folder, "probe.htm")
    with open(probe, "w", encoding="utf-8") as f:
        f.write("""<!DOCTYPE html><html><head><meta charset="utf-8"><title>waiting</title></head><body>
<iframe id="p" src="PAGE" width="800" height="600"></iframe>
<script>
document.getElementById('p').onload = function () {
  var d = this.contentDocument;
  var imgs = Array.from(d.images);
  var loaded = imgs.filter(function (i) { return i.complete && i.naturalWidth > 0; }).length;
  var rows = d.querySelectorAll('table tr');
  var header = rows.length ? Array.from(rows[0].cells).map(function (c) { return c.textContent; }).join('|') : '';
  // Which picture each row shows: the colour at the middle of the picture as loaded, and its width.
  var canvas = document.createElement('canvas');
  canvas.width = canvas.height = 1;
  var g = canvas.getContext('2d');
  var pictures = Array.from(rows).slice(1).map(function (row) {
    var i = row.querySelector('img');
    if (!i || !i.complete || i.naturalWidth == 0) return 'none';
    g.clearRect(0, 0, 1, 1);
    g.drawImage(i, i.naturalWidth >> 1, i.naturalHeight >> 1, 1, 1, 0, 0, 1, 1);
    try {
      var p = g.getImageData(0, 0, 1, 1).data;
      return p[0] + ',' + p[1] + ',' + p[2] + '/' + i.naturalWidth + '/' + i.width + 'x' + i.height;
    } catch (e) {  // a picture from elsewhere keeps its pixels to itself
      return 'unreadable/' + i.naturalWidth;
    }
  });
  document.title = 'images=' + imgs.length + ' loaded=' + loaded + ' rows=' + rows.length + ' header=' + header +
                   (SHOWN ? ' shown=' + pictures.join(' ') : '');
};
</script></body></html>""".replace("PAGE", html.escape(page)).replace("SHOWN", "true" if rows_shown else "false"))
    profile = tempfile.mkdtemp(prefix="chromium-profile-")
    browser = shutil.which("chromium") or shutil.which("chromium-browser")
    args = [browser, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--allow-file-access-from-files", "--user-data-dir=" + profile, "--virtual-time-budget=10000",
            "--dump-dom", pathlib.Path(probe).as_uri()]
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        args.insert(1, "--no-sandbox")
    try:
        dom = subprocess.run(args, capture_output=True, text=True, timeout=120).stdout
    finally:
        shutil.rmtree(profile, ignore_errors=True)
        os.remove(probe)
    found = re.search(r"<title>(.*?)</title>", dom)
    return found.group(1) if found else dom[:300]


@contextlib.contextmanager
def office_profile():
    """A LibreOffice user profile of its own for one start of the office (one already running for
    the user would otherwise take the work over); the argument that names it, gone afterwards."""
    profile = tempfile.mkdtemp(prefix="lo-profile-")
    try:
        yield "-env:UserInstallation=" + pathlib.Path(profile).as_uri()
    finally:
        shutil.rmtree(profile, ignore_errors=True)


def pdf_pictures(pdf):
    """Each picture of the PDF, in the order of its pages: its own width in pixels and the width it
    is shown at, in CSS pixels (96 to the inch; pdfimages gives the pixels per inch it is shown at,
    rounded)."""
    images = subprocess.run(["pdfimages", "-list", pdf], capture_output=True, text=True, check=True).stdout
    pictures = []
    for line in images.splitlines()[2:]:
        if line.strip():
            fields = line.split()
            width, ppi = int(fields[3]), int(fields[12])
            pictures.append((width, round(width * 96 / ppi) if ppi else 0))
    return pictures


def words_beyond_the_page(pdf):
    """The words of the PDF that stand beyond its page's right edge: a table too wide for the page."""
    boxes = subprocess.run(["pdftotext", "-bbox", pdf, "-"], capture_output=True, text=True, check=True).stdout
    beyond, page_width = [], 0.0
    for tag in re.finditer(r'<page width="([\d.]+)"|<word xMin="[\d.]+" yMin="[\d.]+" xMax="([\d.]+)"[^>]*>([^<]*)<', boxes):
        if tag.group(1):
            page_width = float(tag.group(1))
        elif float(tag.group(2)) > page_width:
            beyond.append(html.unescape(tag.group(3)))
    return beyond


def writer_report(folder, out, widths=False):
    """The pictures in the PDF Writer makes of the page (how many; with widths, each picture's own
    width and the width it is shown at, in the order of the page, which tells which picture each row
    kept) and its text."""
    with office_profile() as profile:
        subprocess.run(["soffice", profile, "--headless", "--infilter=HTML (StarWriter)", "--convert-to",
                        "pdf:writer_pdf_Export", "--outdir", out, os.path.join(folder, "报价单.html")],
                       capture_output=True, timeout=180, check=True)
    pdf = os.path.join(out, "报价单.pdf")
    pictures = pdf_pictures(pdf)
    if not widths:
        pictures = len(pictures)
    text = subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True, text=True, check=True).stdout
    return pictures, text


def main():
    make_page = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory(prefix="page-check-") as work:
        folder = os.path.join(work, "店铺 图片&%#")
        os.mkdir(folder)
        make_pictures(folder)
        subprocess.run([make_page, folder], check=True, stdout=subprocess.DEVNULL)

        report = chromium_report(folder, rows_shown=True)
        expected = (f"images={len(NAMES)} loaded={len(NAMES)} rows={len(NAMES) + 1} header=序号|图片|名称|价格"
                    " shown=" + " ".join(shown(i) for i in ROWS))
        print("chromium:", report)
        if report != expected:
            failures.append(f"chromium: expected {expected!r}, got {report!r}")
            got = report.partition(" shown=")[2].split(" ")
            for row, i in enumerate(ROWS):
                if row >= len(got) or got[row] != shown(i):
                    failures.append(f"chromium: row {row + 1} ({NAMES[i]!r}) shows "
                                    f"{got[row] if row < len(got) else 'nothing'}, not {shown(i)}")

        widths, text = writer_report(folder, work, widths=True)
        print("writer: picture widths, own and shown", widths)
        # Shown at the width set: the program gives each picture its height, without which Writer
        # shows it at its own size. Rounding the pixels per inch leaves a pixel or two.
        # Its PDF export keeps at most 300 pixels to the inch of a picture.
        expected_widths = [min(picture(i)[1], int(WIDTH / 96 * 300 + 0.5)) for i in ROWS]
        if [own for own, _ in widths] != expected_widths:
            failures.append(f"writer: pictures of widths {widths} in the PDF, expected {expected_widths}")
        for own, at in widths:
            if abs(at - WIDTH) > 2:
                failures.append(f"writer: the picture {own} pixels wide is shown {at} pixels wide, not {WIDTH}")
        beyond = words_beyond_the_page(os.path.join(work, "报价单.pdf"))
        if beyond:
            failures.append(f"writer: the table is wider than the page: {beyond}")
        for word in ["序号", "图片", "名称", "价格"]:
            if word not in text:
                failures.append(f"writer: the header cell {word} is missing")
    return finish(failures)


def finish(failures):
    """Says what failed; the exit status of the check."""
    for failure in failures:
        print("FAIL", failure)
    print(f"{0 if failures else 1} passed, {1 if failures else 0} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
