#!/usr/bin/python3
"""Makes the fixtures tests/page/fixtures/writer-*.html: the program's page of four pictures filled
in and edited in LibreOffice Writer through UNO, as a seller edits it, and saved with each of
Writer's HTML filters. The native tests read them; they are made again only when the edits change
(Writer writes the time of the save into each).

  writer-edited-<filter>.html   (starwriter, xhtml) names and prices; a column 颜色 inserted after 名称; c.jpg's row
                                moved to the top; a heading row 夏季新款 above b.jpg's; 价格 renamed
                                单价(元); a link on a.jpg's name, its name at 14 points, its price
                                bold; b.jpg's name highlighted; d.jpg's picture shown 150 wide; a
                                title above the table and a red note below it
  writer-merged-<filter>.html   names and prices; b.jpg's and c.jpg's prices merged into one cell

Usage: writer_fixtures.py MAKE_PAGE   (Debian's /usr/bin/python3, which has the uno module)
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import writer  # noqa: E402

FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures")
PICTURES = {"a.jpg": (800, 600, "#c04040"), "b.jpg": (600, 800, "#40c040"), "c.jpg": (640, 640, "#4040c0"),
            "d.jpg": (1024, 768, "#c0c040")}
TEXTS = {"a.jpg": ("红色连衣裙", "99元"), "b.jpg": ("碗", "5元"), "c.jpg": ("盘子", "8元"), "d.jpg": ("勺子", "2元")}
# Writer's "HTML" filter writes a text document as "HTML (StarWriter)" does, byte for byte but the
# time of the save: it is made, compared and left out.
NAMES = {"HTML (StarWriter)": "starwriter", "XHTML": "xhtml", "HTML": None}


def fill(p):
    for row, picture in p.picture_rows().items():
        name, price = TEXTS[picture]
        p.type(f"A{row}", str(row - 1))
        p.type(f"C{row}", name)
        p.type(f"D{row}", price)


def edited(p):
    fill(p)
    p.insert_column_after("C", "颜色")
    for row, picture in p.picture_rows().items():
        p.type(f"D{row}", {"a.jpg": "红", "b.jpg": "白", "c.jpg": "蓝", "d.jpg": "黄"}[picture])
    p.type("E1", "单价(元)")
    p.move_row(p.row_of("c.jpg"), 2)
    a = p.row_of("a.jpg")
    p.link(f"C{a}", "https://item.taobao.com/item.htm?id=1001")
    p.font_size(f"C{a}", 14)
    p.bold(f"E{a}")
    p.highlight(f"C{p.row_of('b.jpg')}", 0xFFFF00)
    p.resize_picture("d.jpg", 150)
    p.heading_row(p.row_of("b.jpg"), "夏季新款")
    p.paragraph_above("本周报价", bold=True, points=16)
    p.paragraph_below("注：以上价格含运费", rgb=0xFF0000)


def merged(p):
    fill(p)
    p.merge(f"D{p.row_of('b.jpg')}", f"D{p.row_of('c.jpg')}")


def main():
    make_page = sys.argv[1]
    with tempfile.TemporaryDirectory(prefix="writer-fixtures-") as work:
        folder = os.path.join(work, "图片")
        os.mkdir(folder)
        for name, (w, h, colour) in PICTURES.items():
            subprocess.run(["convert", "-size", f"{w}x{h}", f"xc:{colour}", "-strip", os.path.join(folder, name)], check=True)
        subprocess.run([make_page, folder], check=True, stdout=subprocess.DEVNULL)
        built = os.path.join(folder, "报价单.html")
        for kind, edit in [("edited", edited), ("merged", merged)]:
            for filter_name, short in NAMES.items():
                page = os.path.join(folder, f"{kind}-{short}.html")
                shutil.copy(built, page)
                with writer.Office() as office:
                    with office.editing(page) as p:
                        edit(p)
                        p.save(filter_name)
                if short:
                    shutil.copy(page, os.path.join(FIXTURES, f"writer-{kind}-{short}.html"))
                    print("made", f"writer-{kind}-{short}.html")
                    continue
                same = os.path.join(FIXTURES, f"writer-{kind}-starwriter.html")
                if re.sub(rb'<meta name="changed"[^>]*>', b"", open(page, "rb").read()) != \
                        re.sub(rb'<meta name="changed"[^>]*>', b"", open(same, "rb").read()):
                    print(f"Writer's HTML filter wrote {kind} otherwise than HTML (StarWriter): keep it too")
                    return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
