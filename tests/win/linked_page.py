#!/usr/bin/env python3
"""Makes a folder whose page is a symbolic link to a page in another folder, for the Win32 tests.

A program under Wine cannot make such a link; the machine's own file system can, and Wine then
follows it as Windows follows a symbolic link. Made afresh on every run.

Usage: linked_page.py FOLDER     makes FOLDER/pictures/报价单.html -> FOLDER/elsewhere/报价单.html
"""
import os
import shutil
import sys

top = sys.argv[1]
shutil.rmtree(top, ignore_errors=True)
pictures, elsewhere = os.path.join(top, "pictures"), os.path.join(top, "elsewhere")
os.makedirs(pictures)
os.makedirs(elsewhere)
with open(os.path.join(pictures, "1.png"), "wb") as f:
    f.write(b"picture")
with open(os.path.join(elsewhere, "报价单.html"), "wb") as f:
    f.write("<p>放在别处的报价单</p>".encode("gbk"))
os.symlink(os.path.join(elsewhere, "报价单.html"), os.path.join(pictures, "报价单.html"))
