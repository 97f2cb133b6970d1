#!/usr/bin/env python3
"""Checks that Windows programs start on Windows 7 SP1: no function in their import tables that
Windows 7 lacks, and PE header versions Windows 7 accepts.

Wine exports the functions of every Windows version, so a program that runs under Wine may still
be refused by Windows 7's loader ("无法定位程序输入点"). Which functions Windows 7 lacks is taken
from the SDK headers' own version guards: mingw-w64 declares a function only when _WIN32_WINNT
(or WINVER, NTDDI_VERSION) is at least the version that introduced it, so the functions declared
for Windows 10 but not for Windows 7 are the newer ones.

  check_imports.py [--cache DIR] program.exe...
  check_imports.py --expect-newer NAME program.exe   succeeds only if the check fails on NAME
                                                      (shows that the check has teeth)
"""
import argparse
import hashlib
import os
import re
import subprocess
import sys
import tempfile

WINDOWS_7 = (6, 1)
LEVELS = {"windows7": ("0x0601", "0x06010000"), "windows10": ("0x0A00", "0x0A00000C")}
# The headers of the DLLs a Win32 program like ours imports from.
HEADERS = ["windows.h", "commctrl.h", "commdlg.h", "shellapi.h", "shlobj.h", "shlwapi.h", "shobjidl.h",
           "ole2.h", "oleauto.h", "uxtheme.h", "psapi.h", "aclapi.h", "winspool.h", "dwmapi.h",
           "shellscalingapi.h", "winver.h", "imm.h", "objbase.h", "knownfolders.h", "propsys.h"]
# DLLs that do not come with Windows 7 SP1 as installed (the universal C runtime and its API sets
# need an update that a seller's PC may not have).
NOT_ON_WINDOWS_7 = re.compile(r"^(api-ms-win-|ext-ms-win-|ucrtbase|vcruntime|msvcp1)", re.I)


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
    """{dll: [function names]} and the PE header's fields."""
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
        m = re.match(r"\s+[0-9a-f]+\s+\d+\s+(\S+)$", line)
        if m:
            imports[dll].append(m.group(1))
        elif not line.strip():
            dll = None
    return imports, header


def problems_of(exe, cache):
    triple = triple_of(exe)
    newer = declared(triple, "windows10", cache) - declared(triple, "windows7", cache)
    imports, header = imports_of(exe)
    problems = []
    for dll, functions in sorted(imports.items()):
        if NOT_ON_WINDOWS_7.match(dll):
            problems.append(("dll", dll, f"imports {dll}, which Windows 7 SP1 does not have"))
        for name in functions:
            if name in newer:
                problems.append(("function", name, f"imports {dll}!{name}, which Windows 7 SP1 lacks"))
    for what in ("OSystem", "Subsystem"):
        version = (header[f"Major{what}Version"], header[f"Minor{what}Version"])
        if None in version or version > WINDOWS_7:
            problems.append(("header", what, f"PE header {what} version {version[0]}.{version[1]}: "
                                             f"Windows 7 ({WINDOWS_7[0]}.{WINDOWS_7[1]}) refuses it"))
    count = sum(len(f) for f in imports.values())
    return problems, f"{count} imported functions from {len(imports)} DLLs, {len(newer)} functions newer than Windows 7 known"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cache", default=os.path.join(tempfile.gettempdir(), "pricelist-imports"))
    parser.add_argument("--expect-newer", metavar="NAME")
    parser.add_argument("programs", nargs="+")
    args = parser.parse_args()
    failed = False
    for exe in args.programs:
        problems, summary = problems_of(exe, args.cache)
        if args.expect_newer:
            caught = any(kind == "function" and name == args.expect_newer for kind, name, _ in problems)
            print(f"{exe}: {'caught' if caught else 'NOT caught'}: {args.expect_newer} ({summary})")
            failed |= not caught
            continue
        for _, _, text in problems:
            print(f"{exe}: {text}")
        print(f"{exe}: {'FAILED' if problems else 'starts on Windows 7 SP1'}: {summary}")
        failed |= bool(problems)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
