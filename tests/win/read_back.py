#!/usr/bin/env python3
"""What the pictures of the list say, read back by tesseract (Debian's tesseract-ocr with its
Simplified Chinese data): the words that tests/win/list_pictures_test.cpp left beside the pictures
it copied must stand in the long picture, each but for one character read wrong, four in five of
them at least (a test of the drawing, not of the OCR: rare characters such as 龘 are misread).

    read_back.py FOLDER
"""
import os
import subprocess
import sys


def holds(text, word, slack=1):
    if len(word) <= slack:
        return True
    for at in range(0, len(text) - len(word) + slack + 1):
        wrong = sum(1 for k, c in enumerate(word) if at + k >= len(text) or text[at + k] != c)
        if wrong <= slack:
            return True
    return False


def main():
    folder = sys.argv[1]
    words = [w for w in open(os.path.join(folder, "words.txt"), encoding="utf-8").read().split("\n") if w]
    picture = os.path.join(folder, "报价单-长图.jpg")
    # --psm 4: a single column of text of various sizes, which keeps the text beside the photos.
    # One thread: tesseract's OpenMP threads spin, and beside the other suite on a few cores that
    # took it minutes.
    text = subprocess.run(["tesseract", picture, "-", "-l", "chi_sim", "--psm", "4"], check=True, capture_output=True,
                          text=True, env=dict(os.environ, OMP_THREAD_LIMIT="1")).stdout
    text = "".join(text.split())
    found = [w for w in words if holds(text, w)]
    missed = [w for w in words if w not in found]
    print(f"read back {len(found)} of {len(words)} words; missed: {' '.join(missed) or 'none'}")
    print(f"tesseract read: {text}")
    return 0 if len(found) * 5 >= len(words) * 4 and holds(text, words[0]) and holds(text, words[1], 2) else 1


if __name__ == "__main__":
    sys.exit(main())
