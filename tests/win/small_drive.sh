#!/bin/sh
# A small drive of the tests' own, for the test of two instances on a disk that fills: a tmpfs of
# 8 MB mounted at FOLDER, where the machine lets the tests mount one (as root); elsewhere FOLDER
# stays a plain folder, and that test is skipped.
#   small_drive.sh mount FOLDER | unmount FOLDER
case $1 in
  mount)
    mkdir -p "$2"
    if mountpoint -q "$2"; then umount "$2"; fi
    mount -t tmpfs -o size=8m,mode=0777 tmpfs "$2" 2>/dev/null || echo "no small drive: it cannot be mounted here"
    ;;
  unmount)
    if mountpoint -q "$2"; then umount "$2"; fi
    rmdir "$2" 2>/dev/null
    ;;
esac
exit 0
