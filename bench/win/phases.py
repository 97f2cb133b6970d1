#!/usr/bin/env python3
"""Where a run of the real program spends its time, from a Wine trace of wine_bench.exe.

The trace (WINEDEBUG=+timestamp,+relay,+debugstr, with RelayInclude naming the calls below) holds
wine_bench's marks around each run and the program's own calls into Win32, each with the time and
the thread. Between the marks, the program's thread goes from one call to the next:

  dialog      OK pressed -> the program looks at the chosen folder (the folder dialog closes)
  list+sort   FindFirstFileExW -> FindClose (the listing, and its sort, which runs before the
              search handle is closed)
  build       FindClose -> the first look for the earlier page (the page is made in memory)
  write       -> the last file call before the message (the earlier page, the new one, the rename)
  refresh     -> MessageBoxW (the window is brought up to date behind the box)
  box         MessageBoxW -> wine_bench sees the box

Only calls made from the program's own image count, so the folder dialog's listing does not.
Tracing slows each call a little: the phases add up to a little more than the untraced time.

  phases.py TRACE
"""
import re
import statistics
import sys

CALL = re.compile(r"(\d+\.\d+):([0-9a-f]+):Call (?:\w+\.)?(\w+)\((.*)\) ret=([0-9a-f]+)")
MARK = re.compile(r'(\d+\.\d+):([0-9a-f]+):\w+:debugstr:OutputDebugStringA "wine_bench: (.*)"')
RUN = re.compile(r"^(\d+) files, run (\d+)( maximised)?: program ([\d.]+) ms")
FILE_CALLS = {"CreateFileW", "WriteFile", "MoveFileExW", "ReplaceFileW", "GetFileAttributesW"}
PHASES = ["dialog", "list+sort", "build", "write", "refresh", "box"]
IMAGE = range(0x140000000, 0x150000000)  # where the linker puts a 64-bit exe


def runs(lines):
    """Yields (files, maximised, traced ms, [(time, thread, function, return address)]) per run."""
    events, inside = [], False
    for line in lines:
        if m := MARK.match(line):
            if m.group(3).startswith("OK"):
                events, inside = [(float(m.group(1)), None, "OK", 0)], True
            elif inside:
                events.append((float(m.group(1)), None, "seen", 0))
                inside = False
        elif inside and (m := CALL.match(line)):
            events.append((float(m.group(1)), m.group(2), m.group(3), int(m.group(5), 16)))
        elif m := RUN.match(line.strip()):
            if events and events[-1][2] == "seen":
                yield int(m.group(1)), bool(m.group(3)), float(m.group(4)), events
            events = []


def phases(events):
    ok, seen = events[0][0], events[-1][0]
    boxes = [e for e in events if e[2] == "MessageBoxW"]
    if not boxes:
        return None
    program = boxes[0][1]
    own = [e for e in events if e[1] == program and e[3] in IMAGE]
    names = [e[2] for e in own]
    try:
        looks = own[0][0]
        listing = names.index("FindFirstFileExW")
        listed = names.index("FindClose", listing)
        page = next(i for i in range(listed + 1, len(names)) if names[i] in FILE_CALLS | {"FindFirstFileExW"})
        box = names.index("MessageBoxW", page)
    except (ValueError, StopIteration):
        return None
    written = max(i for i in range(page, box) if names[i] in FILE_CALLS)
    marks = [ok, looks, own[listed][0], own[page][0], own[written][0], own[box][0], seen]
    return [(b - a) * 1000 for a, b in zip(marks, marks[1:])]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    with open(sys.argv[1], encoding="utf-8", errors="replace") as trace:
        table = {}
        for files, maximised, ms, events in runs(trace):
            if (p := phases(events)) is not None:
                table.setdefault((maximised, files), []).append((ms, p))
    if not table:
        sys.exit("no complete run in the trace")
    print(f"{'files':<12} {'runs':>4} {'traced ms':>10} " + " ".join(f"{name:>10}" for name in PHASES))
    for maximised, files in sorted(table):
        rows = table[(maximised, files)]
        traced = statistics.median(ms for ms, _ in rows)
        medians = [statistics.median(p[i] for _, p in rows) for i in range(len(PHASES))]
        label = f"{files} max." if maximised else str(files)
        print(f"{label:<12} {len(rows):>4} {traced:>10.1f} " + " ".join(f"{v:>10.1f}" for v in medians))
    print("(ms, median of the runs; max.: the window maximised; the phases are explained at the top of "
          "bench/win/phases.py)")


if __name__ == "__main__":
    main()
