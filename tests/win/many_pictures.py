#!/usr/bin/env python3
"""Makes a folder of many small pictures for the Win32 tests, on this machine's own file system.

Under Wine every new file costs a read of the whole folder, so 100,000 files made from a Windows
program take most of an hour; made here they take seconds. A folder that already holds exactly
those pictures is kept, less any page an earlier run wrote into it.

Usage: many_pictures.py FOLDER COUNT
"""
import os
import sys

folder, count = sys.argv[1], int(sys.argv[2])
names = {f"{i:06d}.jpg" for i in range(1, count + 1)}
os.makedirs(folder, exist_ok=True)
present = set(os.listdir(folder))
for stray in present - names:
    os.remove(os.path.join(folder, stray))
for name in names - present:
    with open(os.path.join(folder, name), "wb") as f:
        f.write(b"picture")
