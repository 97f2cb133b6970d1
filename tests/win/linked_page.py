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

# The folder of kept pages a link to a folder outside the picture folder.
linked_copies, outside = os.path.join(top, "linked-copies"), os.path.join(top, "outside-copies")
os.makedirs(linked_copies)
os.makedirs(outside)
with open(os.path.join(linked_copies, "1.png"), "wb") as f:
    f.write(b"picture")
os.symlink(outside, os.path.join(linked_copies, "报价单备份"))

# The folder of the pictures of the list a link to a folder outside the picture folder, which
# holds a file of its own.
linked_pictures, outside = os.path.join(top, "linked-pictures"), os.path.join(top, "outside-pictures")
os.makedirs(linked_pictures)
os.makedirs(outside)
with open(os.path.join(outside, "报价单-01.jpg"), "wb") as f:
    f.write(b"a picture of somewhere else")
os.symlink(outside, os.path.join(linked_pictures, "报价单图片"))
