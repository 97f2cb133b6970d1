#!/usr/bin/env python3
"""Whether a move told not to replace (MoveFileExW without MOVEFILE_REPLACE_EXISTING), or a hard
link, can still take a name from a file another program put there a moment before: under Wine
the move looks for the name and renames afterwards, so a file put there in between is replaced
and gone, as a seller's save that lands between the two steps of the replace of the page.

tools/move_unless_there.exe puts its file under a name COUNT times; this script, a host process
as an editor outside Wine is, links a file of its own to the name whenever it is free, after a
random pause of up to PAUSE seconds. Each of its files that left the name unseen by the tool was
taken by a call told not to replace.

Usage: race_move.py --tools DIR [--count N] [--pause S]    (within a Wine prefix: WINEPREFIX)
"""
import argparse
import os
import random
import shutil
import subprocess
import tempfile
import threading


def race(tools, how, count, pause):
    folder = tempfile.mkdtemp(prefix="race-move-")
    name = os.path.join(folder, "name")
    others = os.path.join(folder, "others")
    os.makedirs(others)
    stop = threading.Event()
    linked = []

    def other():
        waiting = None
        while not stop.is_set():
            if waiting is None:
                waiting = os.path.join(others, str(len(linked)))
                with open(waiting, "w") as f:
                    f.write("other")
            random_pause = random.uniform(0, pause)
            if random_pause:
                stop.wait(random_pause)
            try:
                os.link(waiting, name)
                linked.append(waiting)
                waiting = None
            except FileExistsError:
                pass

    thread = threading.Thread(target=other)
    thread.start()
    out = subprocess.run(["wine", os.path.join(tools, "move_unless_there.exe"), "Z:" + folder.replace("/", "\\"),
                          how, str(count)], capture_output=True, text=True).stdout.split()
    stop.set()
    thread.join()
    placed, refused, seen = int(out[1]), int(out[3]), int(out[5])
    still = sum(1 for f in linked if os.stat(f).st_nlink == 2)
    shutil.rmtree(folder)
    taken = len(linked) - seen - still
    print(f"{how}: {placed} placed, {refused} refused; the other program's files: {len(linked)}, "
          f"{seen} seen by the tool, {still} still under the name, {taken} taken by a call told not to replace")
    return taken


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--tools", required=True)
    p.add_argument("--count", type=int, default=20000)
    p.add_argument("--pause", type=float, default=0.0005)
    args = p.parse_args()
    for how in ("move", "link"):
        race(args.tools, how, args.count, args.pause)


if __name__ == "__main__":
    main()
