#!/usr/bin/env python3
"""Writes a zip whose bytes depend only on what goes in: entries sorted by name, every one dated
`when` (seconds since 1970, UTC), with fixed attributes and compression.

  make_zip.py out.zip when folder name=source...

Each entry lands in `folder/name`. A source written `text:path` is a UTF-8 text for Notepad: it
gets CR LF line ends and a byte-order mark (Notepad on Windows 7 reads UTF-8 only with one).
Entry names are ASCII, which every unzip program of every Windows spells alike.
"""
import os
import sys
import time
import zipfile


def main():
    out, when, folder, *entries = sys.argv[1:]
    stamp = time.gmtime(max(int(when), 315532800))[:6]
    files = []
    for entry in entries:
        name, source = entry.split("=", 1)
        if not name.isascii():
            sys.exit(f"{name}: entry names must be ASCII")
        if source.startswith("text:"):
            with open(source[5:], encoding="utf-8") as f:
                text = f.read().replace("\r\n", "\n").replace("\n", "\r\n")
            data = b"\xef\xbb\xbf" + text.encode("utf-8")
        else:
            with open(source, "rb") as f:
                data = f.read()
        files.append((f"{folder}/{name}", data))
    with zipfile.ZipFile(out + ".tmp", "w") as z:
        for name, data in sorted(files):
            info = zipfile.ZipInfo(name, date_time=stamp)
            info.create_system = 0  # MS-DOS: no Unix owner or mode in the entry
            info.external_attr = 0x20  # archive
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, data, compresslevel=9)
    os.replace(out + ".tmp", out)


if __name__ == "__main__":
    main()
