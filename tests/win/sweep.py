#!/usr/bin/env python3
"""The long sweeps of `make faults`: the real program under Wine, frozen, killed and raced from
outside while it rebuilds a page the seller filled in, with no hook in it.

It watches the picture folder through inotify, counts the file-system events of a rebuild after
the seller's 是, and at the moment a trial names stops the program's Wine process (SIGSTOP) and
saves the page as an editor would, or kills it (SIGKILL), or saves without stopping it; then lets
it go and checks what the seller has. After every save the seller's last save must be the page or
a whole copy in 报价单备份 that the program's message names; after every kill, a rebuild must
keep every text of the seller's, leave nothing half-done and list no row for what the kill left.
Each stop says where it landed, by the events seen before it took hold, and the table counts the
stops that landed after the build's last check of the page apart from the others.

Runs within a Wine session (scripts/faults.sh starts one); the program is driven by
tools/run_build.exe, which answers its boxes.

The folder of every run not held (something lost, a copy not named, something left behind or
listed, no question) is moved to --kept/<trial> as the run left it, with said.txt (what the program
said and asked, each line with its time) and events.txt (the file-system events and the sweep's own
moments: its save, its stop, its kill, with their times); the table names the path.

Usage: sweep.py --program EXE --tools DIR --work DIR [--pictures N] [--saves N] [--checks N]
                [--events N] [--two-kills N] [--deep N] [--reused N] [--seed N] [--kept DIR] --out FILE
"""
import argparse
import ctypes
import os
import queue
import random
import select
import shutil
import signal
import struct
import subprocess
import sys
import threading
import time

PAGE = "报价单.html"
KEPT = "报价单备份"

# The page the program writes, with the templates it starts with (tests/expected_page.h).
HEADER = ("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
          "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\r\n"
          "<html xmlns=\"http://www.w3.org/1999/xhtml\">\r\n<head>\r\n"
          "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\" />\r\n"
          "<title>价目表</title>\r\n</head>\r\n\r\n<body>\r\n \r\n"
          "<table width=\"563\" height=\"146\" border=\"1\">\r\n  <tr>\r\n"
          "    <td width=\"42\" height=\"34\">序号</td>\r\n    <td width=\"93\">图片</td>\r\n"
          "    <td width=\"178\">名称</td>\r\n    <td width=\"222\">价格</td>\r\n  </tr>")
FOOTER = "</table>\r\n</body>\r\n</html>"


def row(source, name, price):
    return ("  <tr>\r\n    <td height=\"104\">&nbsp;</td>\r\n    <td><img src=\"" + source +
            "\" width=\"100\"  /></td>\r\n    <td>" + name + "</td>\r\n    <td>" + price + "</td>\r\n  </tr>")


def pictures(count):
    return [f"{i:06d}.jpg" for i in range(1, count + 1)]


def sellers_page(names, saved):
    """The program's page with a name and a price typed into every row; `saved` tells saves apart."""
    rows = [row(n, f"{saved}商品{i}", f"{i}元") for i, n in enumerate(names, 1)]
    return (HEADER + "".join(rows) + FOOTER).encode("gbk")


# ---- inotify

IN = {0x1: "ACCESS", 0x2: "MODIFY", 0x4: "ATTRIB", 0x8: "CLOSE_WRITE", 0x10: "CLOSE_NOWRITE", 0x20: "OPEN",
      0x40: "MOVED_FROM", 0x80: "MOVED_TO", 0x100: "CREATE", 0x200: "DELETE"}
IN_ALL = 0xFFF
IN_ISDIR = 0x40000000
libc = ctypes.CDLL("libc.so.6", use_errno=True)


class Watch:
    """The file-system events in a folder (and in 报价单备份 once it is there), oldest first."""

    def __init__(self, folder, extra=()):
        self.fd = libc.inotify_init1(os.O_NONBLOCK)
        self.folders = {}
        self.add(folder, "")
        for path, label in extra:
            self.add(path, label)
        self.kept = os.path.join(folder, KEPT)
        if os.path.isdir(self.kept):
            self.add(self.kept, KEPT + "/")
        self.events = []  # (label + name, kinds)
        self.log = []  # every event and mark, with the seconds since the watch began

    def mark(self, text):
        """Notes a moment of the sweep's own among the events (a save begins, a stop takes hold)."""
        self.log.append(f"{time.time():.4f} --- {text}")

    def add(self, path, label):
        wd = libc.inotify_add_watch(self.fd, os.fsencode(path), IN_ALL)
        if wd >= 0:
            self.folders[wd] = label

    def read(self, wait=0.0):
        """Takes in what is there, waiting up to `wait` seconds for the first; gives the new events."""
        new = []
        ready, _, _ = select.select([self.fd], [], [], wait)
        while ready:
            try:
                data = os.read(self.fd, 1 << 20)
            except BlockingIOError:
                break
            at = 0
            while at < len(data):
                wd, mask, _, length = struct.unpack_from("iIII", data, at)
                name = data[at + 16:at + 16 + length].rstrip(b"\0").decode("utf-8", "replace")
                at += 16 + length
                kinds = [k for bit, k in IN.items() if mask & bit]
                if not kinds:
                    continue
                if mask & IN_ISDIR:
                    kinds.append("DIR")
                label = self.folders.get(wd, "?")
                if mask & 0x100 and mask & IN_ISDIR and name == KEPT and label == "":
                    self.add(self.kept, KEPT + "/")
                event = (label + name, tuple(kinds))
                # The same event again at once (reads and writes in chunks) counts once.
                if self.events and self.events[-1] == event:
                    continue
                self.events.append(event)
                self.log.append(f"{time.time():.4f} {describe(event)}")
                new.append(event)
            ready, _, _ = select.select([self.fd], [], [], 0)
        return new

    def close(self):
        os.close(self.fd)


def describe(event):
    name, kinds = event
    return "+".join(kinds) + " " + (name or ".")


# ---- the program

def linux_process(exe_name, prefix, known=()):
    """The Linux process of the running program of our Wine prefix."""
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) in known:
            continue
        try:
            with open(f"/proc/{entry}/cmdline", "rb") as f:
                command = f.read().split(b"\0")[0].decode("utf-8", "replace")
            if not command.lower().endswith(exe_name.lower()):
                continue
            with open(f"/proc/{entry}/environ", "rb") as f:
                env = f.read().split(b"\0")
            if ("WINEPREFIX=" + prefix).encode() in env:
                return int(entry)
        except OSError:
            continue
    return None


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class Build:
    """One run of tools/run_build.exe over a folder: the program's boxes, answered."""

    def __init__(self, args, folder, answer="yes", cued=False):
        command = ["wine", os.path.join(args.tools, "run_build.exe"), windows_path(args.program),
                   windows_path(folder), answer] + (["cued"] if cued else [])
        self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL)
        self.lines = queue.Queue()
        self.said, self.asked = [], []
        self.lines_seen = []  # every line of run_build, with the time it came
        self.done = False
        self.windows_id = None
        self.ended = None
        threading.Thread(target=self._read, daemon=True).start()
        self.exe = os.path.basename(args.program)
        self.prefix = os.environ["WINEPREFIX"]
        self.linux_id = None
        self.cued = cued
        self.answering = False  # once cued the first time, every later question is answered at once

    def _read(self):
        for raw in self.process.stdout:
            line = raw.decode("utf-8", "replace").rstrip("\r\n")
            self.lines_seen.append(f"{time.time():.4f} {line}")
            self.lines.put(line)
        self.lines.put(None)

    def next(self, timeout=120):
        """The next line, noted; None at the end."""
        if self.done:
            return None
        try:
            line = self.lines.get(timeout=timeout)
        except queue.Empty:
            return None
        if line is None:
            self.done = True
            return None
        word, _, text = line.partition(" ")
        if word == "started":
            self.windows_id = int(text)
        elif word == "said":
            self.said.append(text.replace("\\n", "\n"))
        elif word == "asked":
            self.asked.append(text.replace("\\n", "\n"))
            if self.cued and self.answering:
                self.cue()
        elif word == "ended":
            self.ended = text
        return word

    def until(self, wanted, timeout=120):
        while True:
            word = self.next(timeout)
            if word is None or word == wanted:
                return word

    def find(self):
        deadline = time.time() + 30
        while self.linux_id is None and time.time() < deadline:
            self.linux_id = linux_process(self.exe, self.prefix)
            if self.linux_id is None:
                time.sleep(0.01)
        return self.linux_id

    def cue(self):
        self.answering = True
        try:
            self.process.stdin.write(b"go\n")
            self.process.stdin.flush()
        except OSError:
            pass

    def finish(self):
        while self.next() is not None:
            pass
        self.process.wait(timeout=120)


# ---- the folder and what the seller has

class Seller:
    def __init__(self, folder, count):
        self.folder = folder
        self.names = pictures(count)
        self.saves = 0
        self.last = None

    def fresh(self):
        shutil.rmtree(self.folder, ignore_errors=True)
        os.makedirs(self.folder)
        for name in self.names:
            with open(os.path.join(self.folder, name), "wb") as f:
                f.write(b"picture")
        self.saves = 0
        self.save("inplace")

    def save(self, how):
        """A save of the page as an editor makes it: in place, or a new file renamed over it."""
        self.saves += 1
        self.last = sellers_page(self.names, f"保存{self.saves}")
        page = os.path.join(self.folder, PAGE)
        if how == "inplace":
            with open(page, "wb") as f:
                f.write(self.last)
        else:
            aside = os.path.join(os.path.dirname(self.folder), "editor-save.tmp")
            with open(aside, "wb") as f:
                f.write(self.last)
            os.rename(aside, page)
        return self.last

    def page(self):
        try:
            with open(os.path.join(self.folder, PAGE), "rb") as f:
                return f.read()
        except OSError:
            return None

    def copies(self):
        kept = os.path.join(self.folder, KEPT)
        out = {}
        if os.path.isdir(kept):
            for name in os.listdir(kept):
                with open(os.path.join(kept, name), "rb") as f:
                    out[name] = f.read()
        return out

    def leftovers(self):
        kept = os.path.join(self.folder, KEPT)
        found = [n for n in os.listdir(self.folder) if n.endswith(".tmp")]
        if os.path.isdir(kept):
            found += [KEPT + "/" + n for n in os.listdir(kept) if n.endswith(".tmp")]
        return found

    def where_is(self, saved, said):
        """Where the save `saved` is now: the page (as saved, or its texts carried into the new
        page), a copy the messages name, or lost."""
        first = saved.index("商品1<".encode("gbk"))
        text = saved[saved.rindex(b">", 0, first) + 1:first + len("商品1".encode("gbk"))]
        page = self.page() or b""
        if page == saved or text in page:
            return "page"
        messages = "\n".join(said)
        for name, bytes_ in self.copies().items():
            if bytes_ == saved:
                return "named copy" if name in messages else "copy not named"
        return "lost"

    def problems(self):
        out = []
        if self.leftovers():
            out.append("left: " + ", ".join(self.leftovers()))
        for name, bytes_ in self.copies().items():
            if bytes_ and not bytes_.endswith(b"</html>"):
                out.append("partial copy " + name)
        return out


# ---- trials

def late_check_done(events):
    """Whether the events end in the build's last check of the page: the page read and closed
    after the new page got its whole temporary name."""
    named = False
    read = False
    for name, kinds in events:
        if "MOVED_TO" in kinds and name.startswith(PAGE + ".") and name.endswith(".tmp") and ".part." not in name:
            named, read = True, False
        elif named and name == PAGE and "ACCESS" in kinds:
            read = True
        elif named and read and name == PAGE and "CLOSE_NOWRITE" in kinds:
            return True
    return False


def replaced(events):
    return any(name == PAGE and "MOVED_FROM" in kinds for name, kinds in events)


def landing(before, after):
    """Where a stop landed, by the events seen when it took hold."""
    seen = before + after
    if replaced(seen):
        return "after the replace"
    if late_check_done(seen):
        return "after the last check, before the replace"
    return "before the last check"


HELD = ("page", "named copy", "kept")


def held(outcome, note):
    return outcome in HELD and not (note and ("left:" in note or "partial" in note or "rows for" in note))


class Stats:
    def __init__(self, kept):
        self.rows = []  # (trial, where the stop landed or '', outcome, events seen, note)
        self.kept = kept  # where the folder of a run not held is moved, beside what was said and seen

    def add(self, trial, landed, outcome, seen, note="", folder=None, builds=(), events=()):
        if folder and not held(outcome, note):
            path = self.keep(trial, folder, builds, events, f"{landed or '-'} -> {outcome} {note}")
            note = (note + "; " if note else "") + "kept in " + path
        self.rows.append((trial, landed, outcome, seen, note))
        print(f"  {trial}: {landed or '-'} -> {outcome} {note}", flush=True)

    def keep(self, trial, folder, builds, events, outcome):
        """Moves the folder aside as the run left it, with the program's lines and the events."""
        os.makedirs(self.kept, exist_ok=True)
        path = os.path.join(self.kept, trial.replace(" ", "-"))
        n = 1
        while os.path.exists(path):
            n += 1
            path = os.path.join(self.kept, trial.replace(" ", "-") + f".{n}")
        os.makedirs(path)
        if os.path.isdir(folder):
            shutil.move(folder, os.path.join(path, os.path.basename(folder)))
        with open(os.path.join(path, "said.txt"), "w") as f:
            f.write(f"{trial}: {outcome}\n")
            for i, build in enumerate(builds):
                f.write(f"\n# build {i + 1}: process {build.windows_id}, ended {build.ended}\n")
                for line in build.lines_seen:
                    f.write(line + "\n")
        with open(os.path.join(path, "events.txt"), "w") as f:
            for event in events:
                f.write(event + "\n")
        return path


def rebuild_until(args, seller, stats, trial, watch, reached):
    """A 是 rebuild of the seller's page, its events watched from the answer on, until `reached`
    holds of them: the build and its Linux process, or nothing when it showed no question (said in
    the table) or ended first."""
    build = Build(args, seller.folder, cued=True)
    if build.until("asked") is None:
        stats.add(trial, "", "no question", 0, " / ".join(build.said), seller.folder, [build], watch.log)
        return None
    pid = build.find()
    watch.read()
    watch.events.clear()
    watch.mark("是")
    build.cue()
    deadline = time.time() + 60
    while time.time() < deadline:
        watch.read(0.005)
        if reached(watch.events):
            return build, pid
        if build.process.poll() is not None:
            break
    build.finish()
    return None


def stopped_save(args, seller, stats, trial, at_event=None, after_check=False, how="inplace"):
    """A rebuild stopped at an event (or right after the last check), the page saved meanwhile;
    False when the rebuild ended before."""
    seller.fresh()
    watch = Watch(seller.folder)
    started = rebuild_until(args, seller, stats, trial, watch,
                            lambda events: late_check_done(events) if after_check else len(events) >= at_event)
    if not started:
        watch.close()
        return False
    build, pid = started
    os.kill(pid, signal.SIGSTOP)
    watch.mark("stopped")
    before = list(watch.events)
    time.sleep(0.05)
    after = watch.read(0.05)
    where = landing(before, after)
    watch.mark(f"the save begins ({how})")
    saved = seller.save(how)
    watch.mark("the save is done")
    os.kill(pid, signal.SIGCONT)
    watch.mark("let go")
    build.finish()
    watch.read(0.05)
    outcome = seller.where_is(saved, build.said)
    problems = seller.problems()
    stats.add(trial, where, outcome, len(before), "; ".join(problems) + (" | last: " + describe(before[-1]) if before else ""),
              seller.folder, [build], watch.log)
    watch.close()
    return True


def random_save(args, seller, stats, trial, within):
    seller.fresh()
    watch = Watch(seller.folder)
    build = Build(args, seller.folder, cued=True)
    if build.until("asked") is None:
        watch.read()
        stats.add(trial, "", "no question", 0, "", seller.folder, [build], watch.log)
        watch.close()
        return
    watch.read()
    watch.mark("是")
    build.cue()
    # The events are read as they come, so that their times tell where the save fell among them.
    until = time.time() + random.uniform(0, within)
    while time.time() < until:
        watch.read(max(0.0, min(0.002, until - time.time())))
    how = random.choice(["inplace", "rename"])
    watch.mark(f"the save begins ({how})")
    saved = seller.save(how)
    watch.mark("the save is done")
    while build.process.poll() is None:
        watch.read(0.002)
        while not build.lines.empty() and build.next(0) is not None:
            pass
    build.finish()
    watch.read(0.05)
    stats.add(trial, "", seller.where_is(saved, build.said), 0, "; ".join(seller.problems()),
              seller.folder, [build], watch.log)
    watch.close()


def killed(args, seller, stats, trial, at_event, again_at=None, watch_parent=None):
    """A rebuild killed at an event (and the next killed again), then a rebuild that keeps; False
    when a rebuild ended before the event."""
    seller.fresh()
    kills = [at_event] + ([again_at] if again_at else [])
    seen = []
    builds, log = [], []
    for n, at in enumerate(kills):
        extra = [(watch_parent, "../")] if watch_parent else []
        watch = Watch(seller.folder, extra)
        started = rebuild_until(args, seller, stats, trial, watch, lambda events: len(events) >= at)
        if not started:
            log += watch.log
            watch.close()
            if n == 0:
                return False
            seen.append("the end")  # the rebuild after the first kill was done before this event
            break
        build, pid = started
        os.kill(pid, signal.SIGKILL)
        watch.mark("killed")
        build.finish()
        watch.read(0.05)
        builds.append(build)
        log += watch.log
        seen.append(describe(watch.events[min(at, len(watch.events)) - 1]) if watch.events else "none")
        outside = [e for e in watch.events if e[0].startswith("../") and e[0] != "../" + os.path.basename(seller.folder)]
        watch.close()
        if outside:
            stats.add(trial, "", "outside the folder", at, describe(outside[0]), seller.folder, builds, log)
            return True
    left = seller.leftovers()
    build = Build(args, seller.folder)
    build.finish()
    builds.append(build)
    page = seller.page() or b""
    said = "\n".join(build.said)
    texts = [f"保存1商品{i}".encode("gbk") for i in (1, len(seller.names))]
    outcome = "kept" if all(t in page for t in texts) else "LOST"
    problems = seller.problems()
    if "新图片 0 张" not in said:
        problems.append("rows for what the kill left: " + said.replace("\n", " ")[:200])
    stats.add(trial, "", outcome, at_event, f"killed at {' / '.join(seen)}; left {left}; " + "; ".join(problems),
              seller.folder, builds, log)
    return True


def reused_id(args, seller, stats, trial, at_event):
    """Killed with the page off its name, the Wine server ended with it: the next program often
    gets the killed one's process id. Each build starts with a server of its own, as after a
    restart of the machine or of a Wine session, which gives out ids in the same order."""
    seller.fresh()
    subprocess.run(["wineserver", "-k"], check=False)
    subprocess.run(["wineserver", "-w"], check=False)
    watch = Watch(seller.folder)
    started = rebuild_until(args, seller, stats, trial, watch, replaced)
    watch.close()
    if not started:
        return
    build, pid = started
    os.kill(pid, signal.SIGKILL)
    watch.mark("killed")
    first_id = build.windows_id
    build.finish()
    first = build
    subprocess.run(["wineserver", "-k"], check=False)
    subprocess.run(["wineserver", "-w"], check=False)
    build = Build(args, seller.folder)
    build.finish()
    page = seller.page() or b""
    texts = [f"保存1商品{i}".encode("gbk") for i in (1, len(seller.names))]
    outcome = "kept" if all(t in page for t in texts) else "LOST"
    asked = " ".join(build.asked)
    note = f"id {first_id} then {build.windows_id}" + ("" if "只有上一次没做完的一份" in asked else "; not asked about the killed build's page")
    stats.add(trial, "same id" if first_id == build.windows_id else "another id", outcome, 0, note + "; " + "; ".join(seller.problems()),
              seller.folder, [first, build], watch.log)


def truncating(args, seller, stats, trial, seconds):
    """A save that truncates the page while the question is open and writes it `seconds` later."""
    seller.fresh()
    watch = Watch(seller.folder)
    build = Build(args, seller.folder, cued=True)
    build.until("asked")
    page = os.path.join(seller.folder, PAGE)
    writer = open(page, "r+b")
    writer.truncate(0)
    watch.mark("truncated")
    seller.saves += 1
    saved = sellers_page(seller.names, f"保存{seller.saves}")
    build.cue()

    def write():
        time.sleep(seconds)
        writer.write(saved)
        writer.close()
        watch.mark("written")

    t = threading.Thread(target=write)
    t.start()
    build.finish()
    t.join()
    watch.read(0.05)
    stats.add(trial, "", seller.where_is(saved, build.said), 0,
              f"asked {len(build.asked)} times; " + "; ".join(seller.problems()), seller.folder, [build], watch.log)
    watch.close()


def table(stats, title):
    out = [f"### {title}", ""]
    kinds = {}
    for trial, landed, outcome, _, _ in stats.rows:
        key = (trial.split(" ")[0], landed)
        kinds.setdefault(key, {}).setdefault(outcome, 0)
        kinds[key][outcome] += 1
    out.append("| trial | where the stop landed | runs | outcomes |")
    out.append("|---|---|---|---|")
    for (trial, landed), outcomes in kinds.items():
        runs = sum(outcomes.values())
        said = ", ".join(f"{k} {v}" for k, v in sorted(outcomes.items()))
        out.append(f"| {trial} | {landed or '-'} | {runs} | {said} |")
    bad = [r for r in stats.rows if not held(r[2], r[4])]
    out.append("")
    out.append(f"Runs with something lost, unnamed, left behind or listed, or with no question: {len(bad)}"
               + (f" (each folder kept in {stats.kept})" if bad else ""))
    for r in bad[:20]:
        out.append(f"- {r[0]}: {r[2]} {r[4]}")
    return "\n".join(out) + "\n"


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--program", required=True)
    p.add_argument("--tools", required=True)
    p.add_argument("--work", required=True)
    p.add_argument("--pictures", type=int, default=2000)
    p.add_argument("--saves", type=int, default=100)
    p.add_argument("--checks", type=int, default=20)
    p.add_argument("--events", type=int, default=0, help="stop and kill at each of the first N events (0: all)")
    p.add_argument("--two-kills", type=int, default=10)
    p.add_argument("--deep", type=int, default=10)
    p.add_argument("--reused", type=int, default=6)
    p.add_argument("--truncating", type=int, default=2)
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--only", default="")
    p.add_argument("--out", required=True)
    p.add_argument("--kept", help="where the folder of a run not held is kept (default: kept beside --work)")
    args = p.parse_args()
    random.seed(args.seed)
    os.makedirs(args.work, exist_ok=True)
    seller = Seller(os.path.join(args.work, "商品图片"), args.pictures)
    stats = Stats(args.kept or os.path.join(os.path.dirname(os.path.abspath(args.work)), "kept"))
    wanted = set(args.only.split(",")) if args.only else None

    def doing(kind):
        return wanted is None or kind in wanted

    # How many events a rebuild makes, and how long its writing takes: a plain 是 rebuild.
    seller.fresh()
    watch = Watch(seller.folder)
    build = Build(args, seller.folder, cued=True)
    build.until("asked")
    watch.read()
    watch.events.clear()
    start = time.time()
    build.cue()
    build.until("said")
    took = time.time() - start
    build.finish()
    watch.read(0.1)
    events = len(watch.events)
    watch.close()
    print(f"a rebuild over {args.pictures} pictures: {events} events, {took:.2f} s after 是", flush=True)
    # Read as they come, a rebuild shows more events than read at its end (the kernel merges one
    # that repeats the last unread); the sweeps go on until the rebuild ends before the event.
    last = args.events or 1000

    if doing("check"):
        for i in range(args.checks):
            stopped_save(args, seller, stats, f"stop-after-check {i}", after_check=True, how=["inplace", "rename"][i % 2])
    points = 0
    if doing("stop"):
        for k in range(1, last + 1):
            if not stopped_save(args, seller, stats, f"stop-at-event {k}", at_event=k, how=["inplace", "rename"][k % 2]):
                break
            points = max(points, k)
    if doing("save"):
        for i in range(args.saves):
            random_save(args, seller, stats, f"random-save {i}", took * 1.5)
    if doing("kill"):
        for k in range(1, last + 1):
            if not killed(args, seller, stats, f"kill-at-event {k}", k):
                break
            points = max(points, k)
    points = points or events
    if doing("twokills"):
        for i in range(args.two_kills):
            killed(args, seller, stats, f"two-kills {i}", random.randint(1, points), random.randint(1, points))
    if doing("truncating"):
        for i in range(args.truncating):
            truncating(args, seller, stats, f"truncating-writer-1s {i}", 1)
            truncating(args, seller, stats, f"truncating-writer-8s {i}", 8)
    if doing("deep"):
        deep = args.work
        level = 0
        while len(deep) < 300:
            level += 1
            deep = os.path.join(deep, f"第{level}层" + "深" * 40)
        deep_seller = Seller(os.path.join(deep, "商品图片"), min(args.pictures, 200))
        os.makedirs(deep, exist_ok=True)
        for i in range(args.deep):
            stopped_save(args, deep_seller, stats, f"deep-stop-after-check {i}", after_check=True)
            killed(args, deep_seller, stats, f"deep-kill {i}", random.randint(1, points), watch_parent=deep)
    if doing("reused"):
        for i in range(args.reused):
            reused_id(args, seller, stats, f"reused-id {i}", 0)

    title = f"{os.path.basename(os.path.dirname(args.program))}/{os.path.basename(args.program)}, {args.pictures} pictures"
    with open(args.out, "w") as f:
        f.write(f"A 是 rebuild over {args.pictures} pictures: {points} file-system events read as they come "
                f"({events} read at its end), {took:.2f} s from 是 to its message.\n\n")
        f.write(table(stats, title))
    print(open(args.out).read())


if __name__ == "__main__":
    main()
