#!/usr/bin/env python3
"""Makes folders with symbolic links where the program must follow none, for the Win32 tests.

A program under Wine cannot make such a link; the machine's own file system can, and Wine then
follows it as Windows follows a symbolic link. Made afresh on every run.

Usage: linked_page.py FOLDER     makes FOLDER/pictures/报价单.html -> FOLDER/elsewhere/报价单.html,
                                 FOLDER/beside/报价单.html -> 其他.html beside it, and
                                 FOLDER/linked-copies/报价单备份 -> FOLDER/outside-copies,
                                 FOLDER/linked-pictures/报价单图片 -> FOLDER/outside-pictures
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

# A page linked to another file of its own folder: a link all the same.
beside = os.path.join(top, "beside")
os.makedirs(beside)
with open(os.path.join(beside, "1.png"), "wb") as f:
    f.write(b"picture")
with open(os.path.join(beside, "其他.html"), "wb") as f:
    f.write("<p>同一个文件夹里的另一个文件</p>".encode("gbk"))
os.symlink("其他.html", os.path.join(beside, "报价单.html"))



def linked_folder(folder, name, outside, files):
    """FOLDER/NAME a link to OUTSIDE, a folder outside the picture folder FOLDER; FILES: where
    each file is, and what it holds."""
    folder, outside = os.path.join(top, folder), os.path.join(top, outside)
    os.makedirs(folder)
    os.makedirs(outside)
    for where, content in files:
        with open(os.path.join(top, where), "wb") as f:
            f.write(content)
    os.symlink(outside, os.path.join(folder, name))


# The folder of kept pages, and the folder of the pictures of the list with a file of its own.
linked_folder("linked-copies", "报价单备份", "outside-copies", [("linked-copies/1.png", b"picture")])
linked_folder("linked-pictures", "报价单图片", "outside-pictures",
              [("outside-pictures/报价单-01.jpg", b"a picture of somewhere else")])
