#!/usr/bin/env python3
"""The floors of the code, from its own includes.

A room is a source file with its header (x.h and x.cpp are one room); a room stands on the floor
above every room it includes, so floor 1 includes nothing of the project's. The script prints the
floors of each folder, and fails when an include runs in a circle, when the portable core includes
the Windows program, or when anything outside pricelist/earlier/ goes into it by another door than
its headers keep.h (the rebuild's) and list_reading.h (the pictures' reading of the page).

    scripts/house.py            the floors, each room with its lines and what it includes
    scripts/house.py --check    only the rules (make test runs this)
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FOLDERS = ["pricelist", "app"]
DOORS = ["pricelist/earlier/keep", "pricelist/earlier/list_reading"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def spelled(include, folder):
    """The room an include names: from the top of the tree, or beside the including file."""
    stem = os.path.splitext(include)[0]
    beside = os.path.normpath(os.path.join(folder, stem))
    if os.path.exists(os.path.join(ROOT, beside + os.path.splitext(include)[1])):
        return beside
    return os.path.normpath(stem)


def rooms():
    """room -> (lines, the rooms it includes)"""
    found = {}
    for top in FOLDERS:
        for folder, _, files in os.walk(os.path.join(ROOT, top)):
            for name in sorted(files):
                stem, ext = os.path.splitext(name)
                if ext not in (".h", ".cpp"):
                    continue
                path = os.path.join(folder, name)
                room = os.path.relpath(os.path.join(folder, stem), ROOT)
                with open(path, encoding="utf-8") as f:
                    text = f.read()
                lines, includes = found.get(room, (0, set()))
                here = os.path.relpath(folder, ROOT)
                includes |= {spelled(i, here) for i in INCLUDE.findall(text)}
                found[room] = (lines + text.count("\n"), includes)
    for room, (lines, includes) in found.items():
        found[room] = (lines, sorted(i for i in includes if i in found and i != room))
    return found


def floors(found):
    """room -> floor, or the rooms of a circle"""
    floor, walking = {}, []

    def visit(room):
        if room in floor:
            return floor[room]
        if room in walking:
            raise ValueError(walking[walking.index(room):] + [room])
        walking.append(room)
        below = [visit(i) for i in found[room][1]]
        walking.pop()
        floor[room] = 1 + max(below, default=0)
        return floor[room]

    for room in found:
        visit(room)
    return floor


def broken_rules(found):
    faults = []
    for room, (_, includes) in sorted(found.items()):
        for i in includes:
            if room.startswith("pricelist/") and i.startswith("app/"):
                faults.append(f"{room} includes {i}: the portable core never includes the program")
            inside = room.startswith("pricelist/earlier/")
            if i.startswith("pricelist/earlier/") and not inside and i not in DOORS:
                doors = " and ".join(d + ".h" for d in DOORS)
                faults.append(f"{room} includes {i}: pricelist/earlier/ is entered by {doors} only")
    return faults


def main():
    found = rooms()
    try:
        floor = floors(found)
    except ValueError as circle:
        print("includes run in a circle: " + " -> ".join(circle.args[0]), file=sys.stderr)
        return 1
    faults = broken_rules(found)
    for fault in faults:
        print(fault, file=sys.stderr)
    if "--check" in sys.argv[1:]:
        if not faults:
            print(f"{len(found)} rooms, {max(floor.values())} floors, no circle, every door kept")
        return 1 if faults else 0
    for top in FOLDERS:
        mine = [r for r in found if r.startswith(top + "/")]
        print(f"{top}/ (floor, room, lines, what it includes)")
        for f in range(max(floor[r] for r in mine), 0, -1):
            for r in sorted(x for x in mine if floor[x] == f):
                lines, includes = found[r]
                shown = [i[len(top) + 1:] if i.startswith(top + "/") else i for i in includes]
                print(f"{f:3}  {r[len(top) + 1:]:<22} {lines:5}  {' '.join(shown)}".rstrip())
        print()
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
