#!/bin/bash
# The tutorial's pictures, taken from the real program so that they stay true: one example folder
# of three products, built by pricelist.exe on an Xvfb of its own (started with the folder, as when
# it is dropped on the program's icon), the window maximised after the build and after the copy
# button, then the page filled in with LibreOffice Writer as a seller fills it in Word, shown by
# Writer and by Chromium, and drawn as pictures by the program. Writes docs/tutorial-*.png; needs the
# win tree (make build).
#
#   scripts/tutorial_pictures.sh [out-folder]   default: docs
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root" || exit 1
BUILD=$(realpath -m "${BUILD:-build}")
out=$(realpath -m "${1:-docs}")
exe=$BUILD/win/pricelist.exe
driver=$BUILD/win/drive_window.exe
for f in "$exe" "$driver"; do [[ -f $f ]] || { echo "no $f: run make build" >&2; exit 1; }; done

# The example every picture and every sentence of the tutorial uses: D:\店铺图片\夏季新款, the
# prefix's drive D: standing for a folder of the build tree while the pictures are taken.
work=$BUILD/tutorial
drive=$work/drive-d
folder=$drive/店铺图片/夏季新款
rm -rf "$work"
mkdir -p "$folder" "$out"
# As big as the page shows them (width 100): Writer shows a picture at its own size.
picture() {  # file, colour, text
  convert -size 100x100 "xc:$2" -font WenQuanYi-Micro-Hei -pointsize 24 -fill '#333333' -gravity center \
    -annotate +0+0 "$3" -quality 90 "$folder/$1" || exit 1
}
picture 1.jpg '#f4d9a6' 'T恤'
picture 2.jpg '#a9c8e8' '短裤'
picture 3.jpg '#c8e0a0' '草帽'

unset DISPLAY
export XVFB_SCREEN=1280x800x24
source scripts/wine-env.sh
d_link=
trap '[[ -n $d_link ]] && rm -f "$d_link"; pl_wine_end' EXIT
pl_wine_session || exit 1
[[ -e $WINEPREFIX/dosdevices/d: || -L $WINEPREFIX/dosdevices/d: ]] &&
  { echo "the prefix has a drive D: already ($WINEPREFIX/dosdevices/d:)" >&2; exit 1; }
d_link=$WINEPREFIX/dosdevices/d:
ln -s "$drive" "$d_link"
# A desktop of one colour, which the pictures cut off around the windows.
xsetroot -solid '#6f8fb0'

shot() {  # name: the whole screen; the desktop around the windows is cut off
  import -window root "$work/screen.png" && convert "$work/screen.png" -trim +repage \
    "$out/tutorial-$1.png" || exit 1
  echo "$out/tutorial-$1.png"
}
step() { wine "$driver" "$@" </dev/null 2>/dev/null | tr -d '\r'; return "${PIPESTATUS[0]}"; }

wine "$exe" 'D:\店铺图片\夏季新款' </dev/null >/dev/null 2>&1 &
program=$!
said=$(step wait-box) || { echo "the program showed no message" >&2; exit 1; }
[[ $said == 在打开的文件夹找到* ]] || { echo "the program said: $said" >&2; exit 1; }
sleep 0.5
shot built
step ok || exit 1
# The shell opens the folder, which now holds the page.
step wait-window 夏季新款 || { echo "the folder did not open" >&2; exit 1; }
sleep 1
import -window "$(xdotool search --onlyvisible --name '^夏季新款$' | head -1)" "$out/tutorial-folder.png" || exit 1
echo "$out/tutorial-folder.png"
step close-window 夏季新款 || exit 1
step maximise || exit 1
sleep 1  # the boxes take their text in pieces, between which the window paints
shot maximised
step click 按钮1 || exit 1
step wait-box >/dev/null || exit 1
sleep 0.5
shot copied
step ok || exit 1
step close
wait "$program" 2>/dev/null

# Filled in as the tutorial says, saved by the word processor; then seen in it and in a browser.
/usr/bin/python3 "$root/tests/page/fill_page.py" "$folder/报价单.html" \
  C2='纯棉圆领T恤' D2='39元' C3='牛仔短裤' D3='59元' C4='草编遮阳帽' D4='25元' || exit 1
profile=$(mktemp -d)
soffice -env:UserInstallation="file://$profile" --headless --infilter="HTML (StarWriter)" \
  --convert-to pdf:writer_pdf_Export --outdir "$work" "$folder/报价单.html" >/dev/null 2>&1 || exit 1
rm -rf "$profile"
pdftoppm -png -r 90 -singlefile "$work/报价单.pdf" "$work/writer" || exit 1
convert "$work/writer.png" -trim -bordercolor white -border 12 +repage "$out/tutorial-writer.png" || exit 1
echo "$out/tutorial-writer.png"
profile=$(mktemp -d)
no_sandbox=()
[[ $(id -u) == 0 ]] && no_sandbox=(--no-sandbox)
chromium --headless "${no_sandbox[@]}" --disable-gpu --user-data-dir="$profile" --hide-scrollbars \
  --window-size=600,480 --screenshot="$work/browser.png" "file://$folder/报价单.html" >/dev/null 2>&1 || exit 1
rm -rf "$profile"
convert "$work/browser.png" -trim -bordercolor white -border 12 +repage "$out/tutorial-browser.png" || exit 1
echo "$out/tutorial-browser.png"
# The page as Writer saved it, drawn as pictures: the program started again, the folder named in its
# field, 生成报价单图片 clicked; the window with its message, and the first picture it made.
wine "$exe" </dev/null >/dev/null 2>&1 &
program=$!
step paste 编辑框_目录名称 'D:\店铺图片\夏季新款' || { echo "the program's window did not come" >&2; exit 1; }
step click 按钮_生成报价单图片 || exit 1
said=$(step wait-box) || { echo "the program showed no message" >&2; exit 1; }
[[ $said == 报价单图片做好了* ]] || { echo "the program said: $said" >&2; exit 1; }
sleep 0.5
shot pictures
step ok || exit 1
step close-window 报价单图片 || { echo "the pictures' folder did not open" >&2; exit 1; }
step close
wait "$program" 2>/dev/null
convert "$folder/报价单图片/报价单-01.jpg" -resize 50% "$out/tutorial-list-picture.png" || exit 1
echo "$out/tutorial-list-picture.png"
# Without the time they were made in them: taken again, unchanged pictures keep their bytes.
mogrify -strip -define png:exclude-chunks=date,time "$out"/tutorial-*.png || exit 1
