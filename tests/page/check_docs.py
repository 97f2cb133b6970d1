#!/usr/bin/env python3
"""Looks at the pages the program ships (the tutorial, the page about the program) as a seller
does: in a browser every picture loads, and no line break stands inside a sentence of their HTML
sources, where a browser shows it as a space in the middle of Chinese text ("一张图片， 旁边").

Usage: check_docs.py PAGE...   (a page's pictures lie beside it)
"""
import os
import re
import shutil
import sys
import tempfile

from check_page import chromium_report, finish


def breaks_inside_text(source):
    """Line numbers where a line break falls inside the text of the page: not next to a tag, and
    outside the style sheet and scripts."""
    found = []
    hidden = re.compile(r"<(style|script)\b.*?</\1>", re.S | re.I)
    # Blank out what is no text, keeping the line breaks where they are.
    text = hidden.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), source)
    for m in re.finditer(r"\n", text):
        before, after = text[:m.start()].rstrip(" \t"), text[m.end():].lstrip(" \t")
        if not before or not after or before.endswith(">") or after.startswith(("<", "\n")) or before.endswith("\n"):
            continue
        found.append(text.count("\n", 0, m.start()) + 1)
    return found


def main():
    failures = []
    for page in sys.argv[1:]:
        name = os.path.basename(page)
        with open(page, encoding="utf-8") as f:
            source = f.read()
        for line in breaks_inside_text(source):
            failures.append(f"{name}: line {line} ends inside a sentence; a browser shows the break as a space")
        pictures = len(re.findall(r"<img\b", source, re.I))
        if not pictures:
            continue
        # Looked at in a copy of its folder: the browser's probe page goes beside it.
        with tempfile.TemporaryDirectory(prefix="docs-check-") as work:
            folder = os.path.join(work, "page")
            shutil.copytree(os.path.dirname(os.path.abspath(page)), folder)
            report = chromium_report(folder, name)
        print(f"chromium {name}:", report)
        found = re.match(r"images=(\d+) loaded=(\d+)", report)
        if not found or found.group(1) != str(pictures) or found.group(2) != str(pictures):
            failures.append(f"{name}: {pictures} pictures in the source, the browser: {report}")
    return finish(failures)


if __name__ == "__main__":
    sys.exit(main())
