#!/bin/bash
# Installs the Debian packages the build, the program under Wine and the tests need; does nothing
# (and never touches the network) when they are all there already.
set -euo pipefail

packages=(
  make cmake g++ clang libclang-rt-14-dev git python3 googletest libgtest-dev libbenchmark-dev
  mingw-w64 wine wine64 wine32:i386 fonts-wine xvfb x11-utils x11-xserver-utils xdotool imagemagick
  locales fonts-wqy-microhei poppler-utils chromium libreoffice-writer-nogui python3-uno
  tesseract-ocr tesseract-ocr-chi-sim
)

# The 32-bit program runs under the 32-bit Wine, which comes from Debian's i386 architecture.
add_i386=
dpkg --print-foreign-architectures | grep -qx i386 || add_i386=1

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ $status == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 && -z $add_i386 ]] && exit 0

echo "installing: ${missing[*]}" >&2
sudo=()
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "deps: run as root, or install: ${missing[*]}" >&2; exit 1; }
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
[[ -n $add_i386 ]] && "${sudo[@]}" dpkg --add-architecture i386
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q "${missing[@]}"
