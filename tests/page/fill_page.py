#!/usr/bin/env python3
"""Fills cells of a page's table in LibreOffice Writer and saves it as Writer's HTML over itself,
as a seller fills the page in a word processor (for the tutorial's pictures).

Usage: fill_page.py PAGE CELL=TEXT...   (Debian's /usr/bin/python3, which has the uno module)
"""
import sys

from round_trip import Writer


def main():
    page, cells = sys.argv[1], dict(arg.split("=", 1) for arg in sys.argv[2:])
    with Writer() as writer:
        writer.fill_and_save(page, cells)
    return 0


if __name__ == "__main__":
    sys.exit(main())
