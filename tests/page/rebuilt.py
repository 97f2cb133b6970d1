"""What the checks of a page rebuilt over a seller's edits share: a folder of pictures with the
program's page in it, the rebuild that keeps what was filled in, and the page as Chromium and
Writer show it."""
import os
import subprocess

import check_page

PAGE = "报价单.html"


def plain_picture(path, rgb):
    """A small picture of one colour, so that each of a folder's pictures looks its own."""
    r, g, b = rgb
    subprocess.run(["convert", "-size", "40x30", f"xc:rgb({r},{g},{b})", "PNG:" + path], check=True)


def built_folder(work, name, pictures, make_page):
    """The folder `name` in `work` holding `pictures` (name and colour each) and the page the
    program builds of it; the folder and the page."""
    folder = os.path.join(work, name)
    os.mkdir(folder)
    for picture, rgb in pictures:
        plain_picture(os.path.join(folder, picture), rgb)
    subprocess.run([make_page, folder], check=True, stdout=subprocess.DEVNULL)
    return folder, os.path.join(folder, PAGE)


def rebuild(make_page, folder):
    """The build over a page the seller filled in, answered so that it keeps what they wrote;
    what the program says."""
    return subprocess.run([make_page, folder, "keep"], check=True, capture_output=True, text=True).stdout


def check_views(folder, work, chromium, pictures, failures):
    """The page as Chromium reports it must be `chromium`, Writer's PDF of it must hold `pictures`
    pictures; returns the PDF's text."""
    report = check_page.chromium_report(folder)
    print("chromium:", report)
    if report != chromium:
        failures.append(f"chromium: {report!r} instead of {chromium!r}")
    count, text = check_page.writer_report(folder, work)
    print("writer: pictures", count)
    if count != pictures:
        failures.append(f"writer: {count} pictures in the PDF, expected {pictures}")
    return text
