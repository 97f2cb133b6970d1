#!/usr/bin/env python3
"""Writes pricelist/gb2312_table.h: every character of GB2312 with its two bytes, as code page
936 reads those bytes (Python's gbk codec; GB2312's own reading differs at A1A4 and A1AA), sorted
by the character. Run from the repository's root after a change to this script:

    python3 scripts/gb2312_table.py > pricelist/gb2312_table.h
"""

entries = []
for lead in range(0xA1, 0xF8):
    for trail in range(0xA1, 0xFF):
        pair = bytes([lead, trail])
        try:
            pair.decode("gb2312")  # a cell GB2312 assigns
        except UnicodeDecodeError:
            continue
        entries.append((ord(pair.decode("gbk")), lead << 8 | trail))
entries.sort()
assert len({code for code, _ in entries}) == len(entries), "a character twice"
assert all(0x80 <= code <= 0xFFFF for code, _ in entries)

print("// Made by scripts/gb2312_table.py; not edited by hand.")
print("// Every character of GB2312 with its bytes as code page 936 writes it: (character << 16) | (lead")
print("// << 8) | trail, sorted by the character, for the compiler's look-ups of pricelist/gbk_literals.h.")
print("#pragma once")
print()
print("#include <cstdint>")
print()
print("namespace pricelist::gb2312 {")
print()
print("inline constexpr std::uint32_t table[] = {")
row = []
for code, gbk in entries:
    row.append("0x%04X%04X," % (code, gbk))
    if len(row) == 8:
        print("    " + " ".join(row))
        row = []
if row:
    print("    " + " ".join(row))
print("};")
print()
print("}  // namespace pricelist::gb2312")
