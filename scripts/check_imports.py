#!/usr/bin/env python3
"""Checks that Windows programs start on Windows 7 SP1: every DLL and function in their import
tables is on the reviewed list (scripts/windows7-imports.txt) with a Windows version of at most 7
(6.1), and their PE headers ask for no later Windows.

Wine exports the functions of every Windows version, so a program that runs under Wine may still
be refused by Windows 7's loader ("无法定位程序输入点", or a missing DLL). The list decides, since
nothing on this machine can: a person looked up each line. An import that is not on it fails by
name, whatever it is: a function of a later Windows that the SDK headers declare without a version
guard (GetSystemTimePreciseAsFileTime), a DLL that is no part of Windows (the compiler's
libstdc++-6.dll), a later C runtime (msvcr120.dll), a function that only a later msvcrt.dll has.

As a second opinion the SDK headers' own version guards are asked: mingw-w64 declares most
functions only when _WIN32_WINNT is at least the version that introduced them, so one declared for
Windows 10 but not for Windows 7 is newer, whatever the list says; then the list is wrong.

  check_imports.py [--cache DIR] [--also-list FILE] program.exe...
  check_imports.py --expect-refused NAME program.exe   succeeds only if the check refuses the
                                                       program and names NAME (shows that the
                                                       check has teeth)
"""
import argparse
import hashlib
import os
import re
import subprocess
import sys
import tempfile

WINDOWS_7 = (6, 1)
REVIEWED_LIST = os.path.join(os.path.dirname(os.path.abspath(__file__)), "windows7-imports.txt")
WINDOWS_NAMES = {(4, 0): "Windows NT 4.0", (5, 0): "Windows 2000", (5, 1): "Windows XP", (5, 2): "Windows XP x64",
                 (6, 0): "Windows Vista", (6, 1): "Windows 7", (6, 2): "Windows 8", (6, 3): "Windows 8.1",
                 (10, 0): "Windows 10"}
LEVELS = {"windows7": ("0x0601", "0x06010000"), "windows10": ("0x0A00", "0x0A00000C")}
# The headers of the DLLs a Win32 program like ours imports from.
HEADERS = ["windows.h", "commctrl.h", "commdlg.h", "shellapi.h", "shlobj.h", "shlwapi.h", "shobjidl.h",
           "ole2.h", "oleauto.h", "uxtheme.h", "psapi.h", "aclapi.h", "winspool.h", "dwmapi.h",
           "shellscalingapi.h", "winver.h", "imm.h", "objbase.h", "knownfolders.h", "propsys.h"]
# Why a DLL that is not on the list cannot be there, for the kinds a build is known to bring in.
UNLISTED_DLL_REASONS = [
    (re.compile(r"^(libstdc\+\+|libgcc|libwinpthread|libssp|libgomp)", re.I),
     "the compiler's own runtime, which no Windows has (link it statically: -static)"),
    (re.compile(r"^(msvcr\d+|msvcp\d+|vcruntime|ucrtbase|concrt)", re.I),
     "a C or C++ runtime of a later Visual C++, which Windows 7 SP1 does not come with"),
    (re.compile(r"^(api-ms-win-|ext-ms-win-)", re.I),
     "an API set, which Windows 7 SP1 has only in part"),
]


def version_text(version):
    name = WINDOWS_NAMES.get(version)
    number = f"{version[0]}.{version[1]}"
    return f"{name} ({number})" if name else number


def parse_version(text, where):
    m = re.fullmatch(r"(\d+)\.(\d+)", text)
    if not m:
        sys.exit(f"{where}: '{text}' is no Windows version such as 6.1")
    return int(m.group(1)), int(m.group(2))


def read_list(paths):
    """The reviewed list: {dll: (version, source)} and {(dll, function): (version, source)}."""
    dlls, functions = {}, {}
    for path in paths:
        with open(path, encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                line = line.strip()
                if not line or line.startswith("#"):
                    continue
                where = f"{path}:{number}"
                fields = line.split(None, 3)
                if len(fields) < 4:
                    sys.exit(f"{where}: a line names a DLL, a function (or 'dll' and a DLL), a version and where that comes from")
                if fields[0] == "dll":
                    key, table = fields[1].lower(), dlls
                else:
                    key, table = (fields[0].lower(), fields[1]), functions
                if key in table:
                    sys.exit(f"{where}: listed twice: {' '.join(fields[:2])}")
                table[key] = (parse_version(fields[2], where), fields[3])
    for dll, _ in functions:
        if dll not in dlls:
            sys.exit(f"the list names functions of {dll} but not the DLL itself")
    return dlls, functions


def triple_of(exe):
    out = subprocess.run(["objdump", "-f", exe], capture_output=True, text=True, check=True).stdout
    if "pei-x86-64" in out:
        return "x86_64-w64-mingw32"
    if "pei-i386" in out:
        return "i686-w64-mingw32"
    sys.exit(f"{exe}: not a Windows program for x86 or x86-64")


def declared(triple, level, cache):
    """Every function the SDK headers declare at this Windows level."""
    winnt, ntddi = LEVELS[level]
    key = hashlib.sha1(f"{triple} {level} {HEADERS}".encode()).hexdigest()[:12]
    path = os.path.join(cache, f"declared-{triple}-{level}-{key}.txt")
    if not os.path.exists(path):
        os.makedirs(cache, exist_ok=True)
        with tempfile.TemporaryDirectory() as scratch:
            source = os.path.join(scratch, "all.c")
            with open(source, "w") as f:
                f.write("#define UNICODE\n#define _UNICODE\n#define COBJMACROS\n")
                f.writelines(f"#include <{h}>\n" for h in HEADERS)
            info = os.path.join(scratch, "info.txt")
            subprocess.run([f"{triple}-gcc", f"-D_WIN32_WINNT={winnt}", f"-DWINVER={winnt}",
                            f"-DNTDDI_VERSION={ntddi}", f"-aux-info={info}", "-fsyntax-only", source],
                           check=True)
            names = set()
            with open(info, encoding="utf-8", errors="replace") as f:
                for line in f:
                    # "/* file:line:NC */ extern UINT GetDpiForWindow (HWND);"
                    m = re.search(r"\*/.*?(\w+) \((?:[^()]|\([^()]*\))*\);\s*$", line)
                    if m:
                        names.add(m.group(1))
        with open(path + ".tmp", "w") as f:
            f.write("\n".join(sorted(names)) + "\n")
        os.replace(path + ".tmp", path)
    with open(path) as f:
        return set(f.read().split())


def imports_of(exe):
    """{dll: [function names]} and the PE header's fields. An import by ordinal is named '#N'."""
    out = subprocess.run(["objdump", "-p", exe], capture_output=True, text=True, check=True).stdout
    header = {}
    for field in ("MajorOSystemVersion", "MinorOSystemVersion", "MajorSubsystemVersion", "MinorSubsystemVersion"):
        m = re.search(rf"^{field}\s+(\d+)", out, re.M)
        header[field] = int(m.group(1)) if m else None
    imports = {}
    dll = None
    for line in out.splitlines():
        m = re.match(r"\s*DLL Name: (\S+)", line)
        if m:
            dll = m.group(1)
            imports.setdefault(dll, [])
            continue
        if dll is None:
            continue
        m = re.match(r"\s+[0-9a-f]+\s+(\d+)\s+(\S+)$", line)
        if m:
            imports[dll].append(f"#{m.group(1)}" if m.group(2) == "<none>" else m.group(2))
        elif not line.strip():
            dll = None
    if re.search(r"^The Delay Import Tables|^\s*Delay Import", out, re.M):
        # Not read here: refuse rather than pass what was not looked at.
        imports.setdefault("(delay-loaded imports)", [])
    return imports, header


def problems_of(exe, listing, cache):
    dlls, functions = listing
    triple = triple_of(exe)
    newer_by_headers = declared(triple, "windows10", cache) - declared(triple, "windows7", cache)
    imports, header = imports_of(exe)
    problems = []
    for dll, names in sorted(imports.items()):
        key = dll.lower()
        if key not in dlls:
            reason = next((why for pattern, why in UNLISTED_DLL_REASONS if pattern.match(dll)),
                          "no Windows 7 system DLL on the reviewed list")
            problems.append((dll, f"imports {dll}: {reason}"))
            continue
        if dlls[key][0] > WINDOWS_7:
            problems.append((dll, f"imports {dll}, which came with {version_text(dlls[key][0])} by the list"))
        for name in names:
            entry = functions.get((key, name))
            if entry is None:
                problems.append((name, f"imports {dll}!{name}, which is not on the reviewed list "
                                       f"(look up the Windows it came in; newer than 7: look it up at run time)"))
            elif entry[0] > WINDOWS_7:
                problems.append((name, f"imports {dll}!{name}, which came in {version_text(entry[0])}: {entry[1]}"))
            elif name in newer_by_headers:
                problems.append((name, f"imports {dll}!{name}: the list says {version_text(entry[0])}, but the SDK "
                                       f"headers declare it only for Windows after 7; one of them is wrong"))
    for what in ("OSystem", "Subsystem"):
        version = (header[f"Major{what}Version"], header[f"Minor{what}Version"])
        if None in version or version > WINDOWS_7:
            problems.append((what, f"PE header {what} version {version[0]}.{version[1]}: "
                                   f"Windows 7 ({WINDOWS_7[0]}.{WINDOWS_7[1]}) refuses it"))
    count = sum(len(f) for f in imports.values())
    return problems, f"{count} imported functions from {len(imports)} DLLs, all on the reviewed list"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cache", default=os.path.join(tempfile.gettempdir(), "pricelist-imports"))
    parser.add_argument("--also-list", action="append", default=[], metavar="FILE",
                        help="more lines of the list's form (a test's)")
    parser.add_argument("--expect-refused", metavar="NAME")
    parser.add_argument("programs", nargs="+")
    args = parser.parse_args()
    listing = read_list([REVIEWED_LIST] + args.also_list)
    failed = False
    for exe in args.programs:
        problems, summary = problems_of(exe, listing, args.cache)
        if args.expect_refused:
            # DLL names are not case-sensitive: the linker may write MSVCR120.dll.
            named = [text for name, text in problems if name.lower() == args.expect_refused.lower()]
            for text in named:
                print(f"{exe}: refused: {text}")
            if not named:
                print(f"{exe}: NOT refused for {args.expect_refused}" + "".join(f"\n  {text}" for _, text in problems))
            failed |= not named
            continue
        for _, text in problems:
            print(f"{exe}: {text}")
        print(f"{exe}: {'FAILED' if problems else 'starts on Windows 7 SP1: ' + summary}")
        failed |= bool(problems)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
