#!/usr/bin/env bash
# Takes the screenshots every change to the windows is checked with, under a virtual display of
# 1280 × 860 with a window manager (openbox), so that frames, placement and moving are real:
#   main-long-path.png       the main window on a folder path of about 200 Chinese characters
#   main-task-narrow.png     the main window at its minimum width while it tests an archive
#   create-long.png          the compression dialog saving into that long folder
#   extract-long.png         the extraction dialog proposing a long destination
#   quickzip-long.png        quick compression into the long folder, while it works
#   quickextract-long.png    quick extraction into the long folder, while it works
#   password.png, about.png  the password prompt (framed tool window) and the About dialog
#   messagebox.png           a message box (framed tool window)
#   drag-before.png, drag-after.png   the extraction dialog before and after a drag of its title bar
#   main-icons.png           large icons with long names
#   uninstall-confirm.png, uninstall-progress.png   the uninstaller's two pages (install folder on
#                            the long path)
#   extract-report.png       the extraction summary: many kept files with long names, links, a
#                            damaged item and a stop at an unsafe path
#
#   tools/screenshot/look.sh BIN_FOLDER OUT_FOLDER
#
# Needs Xvfb, openbox, xdotool and 7zz; leaves nothing behind but the PNGs.
set -euo pipefail
BIN=$(cd "${1:?usage: look.sh BIN_FOLDER OUT_FOLDER}" && pwd)
mkdir -p "${2:?usage: look.sh BIN_FOLDER OUT_FOLDER}"
OUT=$(cd "$2" && pwd)
WORK=$(mktemp -d)
PIDS=()
cleanup() {
    for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$WORK" || true
}
trap cleanup EXIT
trap 'echo "look: a command failed at line $LINENO" >&2' ERR
fail() {
    echo "look: $*" >&2
    exit 1
}

Xvfb -displayfd 3 -screen 0 1280x860x24 -nolisten tcp 3>"$WORK/display" 2>/dev/null &
PIDS+=($!)
for _ in $(seq 50); do [ -s "$WORK/display" ] && break; sleep 0.1; done
[ -s "$WORK/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(cat "$WORK/display")"
openbox >/dev/null 2>&1 &
PIDS+=($!)
sleep 1  # openbox takes over the display
export QT_QPA_PLATFORM=xcb LOCALAPPDATA="$WORK/settings" LANG=C.UTF-8

# A folder path of about 200 Chinese characters, with a few files in it.
LONG="$WORK"
for i in 1 2 3 4 5; do LONG="$LONG/非常长的中文文件夹名称用来检查窗口宽度是否保持不变以及路径是否按照实际宽度省略显示第${i}层"; done
mkdir -p "$LONG"
for name in 报告.docx 照片.jpg 一个名字非常非常长的文件用来看大图标模式下的名称显示.txt; do echo "$name" >"$LONG/$name"; done
# Data that takes the engine a few seconds, so that the progress windows can be seen working.
head -c 48M /dev/urandom >"$WORK/big.bin"
7zz a -bso0 -bsp0 -tbzip2 -mx1 "$WORK/big.bin.bz2" "$WORK/big.bin"

shot() { "$BIN/pelk-screenshot" --screen "$@"; }
shot main "$LONG" details "$OUT/main-long-path.png"
shot main "$LONG" icons "$OUT/main-icons.png"
shot main "$WORK/big.bin.bz2" testing-narrow "$OUT/main-task-narrow.png"
shot create "$LONG" "$OUT/create-long.png"
shot extract "$LONG/照片" "$OUT/extract-long.png"
shot quickzip "$WORK/big.bin" "$LONG/压缩包.zip" 800 "$OUT/quickzip-long.png"
shot quickextract "$WORK/big.bin.bz2" "$LONG/解压目标" "$OUT/quickextract-long.png"
shot password "$OUT/password.png"
shot about "$OUT/about.png"
shot uninstall confirm "$LONG/PelkCompress" "$OUT/uninstall-confirm.png"
shot uninstall progress "$LONG/PelkCompress" "$OUT/uninstall-progress.png"
shot report "$LONG/解压目标" "$OUT/extract-report.png"

# A message box of the program itself: the compression mode's missing-source error.
"$BIN/PelkCompress" --compress-dialog "$WORK/不存在的文件" >/dev/null 2>&1 &
PIDS+=($!)
timeout 20 xdotool search --sync --name '^Pelk压缩$' >/dev/null || fail "no message box"
sleep 0.5
"$BIN/pelk-screenshot" screen "$OUT/messagebox.png"
kill "${PIDS[-1]}"

# Drag the extraction dialog by its title bar with the mouse, as a user does.
"$BIN/PelkCompress" --extract-dialog "$WORK/big.bin.bz2" >/dev/null 2>&1 &
PIDS+=($!)
DIALOG=$(timeout 20 xdotool search --sync --name '^解压文件$')
DIALOG=${DIALOG%%$'\n'*} # the first window found (no pipe: an early-closing reader fails it)
[ -n "$DIALOG" ] || fail "no extraction dialog"
sleep 0.5
"$BIN/pelk-screenshot" screen "$OUT/drag-before.png"
eval "$(xdotool getwindowgeometry --shell "$DIALOG")"
BEFORE_X=$X BEFORE_Y=$Y
xdotool mousemove $((X + 120)) $((Y + 18)) mousedown 1
for step in 1 2 3 4 5 6 7 8 9 10; do
    xdotool mousemove $((X + 120 - step * 30)) $((Y + 18 - step * 20))
    sleep 0.05
done
xdotool mouseup 1
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$DIALOG")"
"$BIN/pelk-screenshot" screen "$OUT/drag-after.png"
echo "extraction dialog moved from $BEFORE_X,$BEFORE_Y to $X,$Y"
[ "$X,$Y" != "$BEFORE_X,$BEFORE_Y" ] || fail "the dialog did not move"
echo "look: screenshots in $OUT"
exit 0
