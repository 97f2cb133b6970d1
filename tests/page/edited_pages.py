#!/usr/bin/env python3
"""A page edited the ways sellers edit it, rebuilt keeping what was filled in, then looked at in
Chromium and Writer: a title and a note around the table, a title row, a row without a picture,
text beside a picture, a column of the seller's own in the middle, the rows in another order, a
picture's name in capitals, the word processors' lock files beside the page. Then the same page
saved as UTF-8 under its gb2312 meta (Notepad) and as GB18030, each rebuilt again: every text stays.

Usage: edited_pages.py MAKE_PAGE
"""
import os
import re
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_page  # noqa: E402
import rebuilt  # noqa: E402

PICTURES = ["1.png", "2.png", "3.png"]
# What the seller wrote, each in its own place; every one must be on the rebuilt page.
TEXTS = ["春季新款", "备注：以上价格含运费，量大可议", "夏季报价", "二号裤 加大码", "限量", "红色", "茶杯", "99元", "碗", "5元", "盘子"]


def edited(page):
    """The program's page with the seller's edits, as text."""
    rows = re.findall(r"  <tr>\r\n    <td height=\"104\">&nbsp;</td>\r\n    <td><img src=\"([^\"]+)\" width=\"100\" height=\"75\"  /></td>\r\n"
                      r"    <td>&nbsp;</td>\r\n    <td>&nbsp;</td>\r\n  </tr>", page)
    assert rows == PICTURES, rows
    head, rest = page.split("  <tr>", 1)
    header = "  <tr>" + rest.split("</tr>", 1)[0] + "</tr>"
    header = header.replace("名称</td>", "名称</td>\r\n    <td>颜色</td>")
    footer = page[page.index("</table>"):]
    cells = lambda n, src, name, colour, price, beside="": (  # noqa: E731
        f"<tr><td>{n}</td><td><img src=\"{src}\" width=\"100\">{beside}</td><td>{name}</td><td>{colour}</td><td>{price}</td></tr>")
    body = ("<tr><td colspan=\"5\">夏季报价</td></tr>" + header +
            cells(3, "3.PNG", "盘子", "", "8元") +
            cells(1, "1.png", "茶杯", "红色", "99元", " 限量") +
            "<tr><td></td><td></td><td>二号裤 加大码</td><td></td><td>12</td></tr>" +
            cells(2, "2.png", "碗", "", "5元"))
    head = head.replace("<table", "<h1>春季新款</h1>\r\n<table")
    footer = footer.replace("</table>", "</table>\r\n<p>备注：以上价格含运费，量大可议</p>", 1)
    return head + body + footer


def texts_of(page_bytes, encoding):
    text = re.sub(r"<[^>]+>", " ", page_bytes.decode(encoding))
    return re.sub(r"&nbsp;", " ", text)


def main():
    make_page = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory(prefix="edited-pages-") as work:
        colours = [(name, (i * 60, 120, 200 - i * 50)) for i, name in enumerate(PICTURES)]
        folder, page = rebuilt.built_folder(work, "店铺", colours, make_page)
        with open(page, "rb") as f:
            built = f.read().decode("gbk")
        with open(page, "wb") as f:
            f.write(edited(built).encode("gbk"))
        for lock in [".~lock.报价单.html#", "~$报价单.html"]:
            with open(os.path.join(folder, lock), "wb") as f:
                f.write(b"x")

        said = rebuilt.rebuild(make_page, folder)
        print(said)
        if "注意" in said:
            failures.append("the question names something as left behind")
        with open(page, "rb") as f:
            once = f.read()
        shown = texts_of(once, "gbk")
        for text in TEXTS:
            if text not in shown:
                failures.append(f"rebuilt: {text} is missing")

        # The title row, the header, three picture rows, the row without a picture.
        text = rebuilt.check_views(folder, work, "images=3 loaded=3 rows=6 header=夏季报价", 3, failures)
        flat = re.sub(r"\s", "", text)  # the PDF's text breaks lines and spaces as its layout does
        for word in TEXTS:
            if re.sub(r"\s", "", word) not in flat:
                failures.append(f"writer: {word} is not on the page")

        # Saved again by other tools, in other encodings: rebuilt, every text stays.
        for name, encoding in [("UTF-8 under the gb2312 meta", "utf-8"), ("GB18030", "gb18030")]:
            again = once.decode("gbk")
            if encoding == "gb18030":
                again = again.replace("charset=gb2312", "charset=GB18030")
            with open(page, "wb") as f:
                f.write(again.encode(encoding))
            said = rebuilt.rebuild(make_page, folder)
            with open(page, "rb") as f:
                now = f.read()
            if now != once:
                failures.append(f"{name}: the rebuilt page differs: {said}")
    return check_page.finish(failures)


if __name__ == "__main__":
    sys.exit(main())
