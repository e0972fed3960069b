#!/usr/bin/env bash
# A real drag between two main windows on an X server: rows are dragged out of the window showing
# source.7z and dropped on the window showing target.7z (in the list view). This goes through
# everything the offscreen tests cannot: the views starting the drag, XDND between two processes,
# the data object extracting into a drag folder only when the drop asks for the file list, and the
# drop adding the files into the target archive.
#   1. details view: a drag ended with Escape extracts nothing and shows no box;
#   2. details view: the folder row 文档 arrives in target.7z with the same content;
#   3. large icons: the file 清单.txt arrives too;
#   4. a target that gives up: the extraction outlasts the 5 seconds the other window waits for the
#      files, so it takes nothing; the progress window shows meanwhile, and afterwards the user is
#      told and offered the extracted copy, whose folder opens.
#
#   tools/dragcheck/run.sh BIN_FOLDER [SCREENSHOT_FOLDER]
#
# With a screenshot folder, the progress window and the box of step 4 are saved there as
# drag-out-progress.png and drag-out-not-taken.png.
#
# It starts its own Xvfb (needs Xvfb, xdotool and 7zz) and leaves nothing behind.
set -euo pipefail
BIN=$(cd "${1:?usage: run.sh BIN_FOLDER [SCREENSHOT_FOLDER]}" && pwd)
SHOTS=${2:-}
WORK=$(mktemp -d)
PIDS=()
cleanup() {
    for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT
fail() {
    echo "dragcheck: $*" >&2
    exit 1
}

# Xvfb picks a free display and reports its number on descriptor 3.
Xvfb -displayfd 3 -screen 0 2000x800x24 -nolisten tcp 3>"$WORK/display" 2>/dev/null &
PIDS+=($!)
for _ in $(seq 50); do [ -s "$WORK/display" ] && break; sleep 0.1; done
[ -s "$WORK/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(cat "$WORK/display")"
unset QT_QPA_PLATFORM

# source.7z holds a folder row (文档, with two files) and a file row (清单.txt); target.7z one file.
mkdir -p "$WORK/src/文档/图片" "$WORK/dst" "$WORK/tmp"
echo "第一份" >"$WORK/src/文档/说明.txt"
head -c 300000 /dev/urandom >"$WORK/src/文档/图片/photo.bin"
echo "清单" >"$WORK/src/清单.txt"
echo target >"$WORK/dst/readme.txt"
(cd "$WORK/src" && 7zz a -bso0 -bsp0 ../source.7z 文档 清单.txt)
(cd "$WORK/dst" && 7zz a -bso0 -bsp0 ../target.7z readme.txt)

# Each window keeps its own settings (VIEW_MODE: 0 details, 1 list, 2 large icons) and shares one
# temporary folder. For the windows started after they are set, WINDOW_ENV adds to the environment
# and PROGRAM names the program.
WINDOW_ENV=()
PROGRAM=PelkCompress
start_window() {
    local name=$1 archive=$2 view_mode=$3
    mkdir -p "$WORK/$name/PelkCompress"
    echo "{\"listViewMode\": $view_mode}" >"$WORK/$name/PelkCompress/settings.json"
    env LOCALAPPDATA="$WORK/$name" TMPDIR="$WORK/tmp" XDG_RUNTIME_DIR="$WORK/$name" "${WINDOW_ENV[@]}" \
        "$BIN/$PROGRAM" "$archive" >"$WORK/$name.log" 2>&1 &
    PIDS+=($!)
}
# A new source window, found by its title pattern, at the screen's top left.
start_source() {
    start_window "$1" "$2" "$3"
    SOURCE=$(xdotool search --sync --name "$4" | head -1)
    xdotool windowmove --sync "$SOURCE" 0 0
    sleep 1
}
start_window one "$WORK/source.7z" 0
start_window two "$WORK/target.7z" 1
SOURCE=$(xdotool search --sync --name '^source\.7z' | head -1)
TARGET=$(xdotool search --sync --name '^target\.7z' | head -1)
xdotool windowmove --sync "$SOURCE" 0 0
xdotool windowmove --sync "$TARGET" 1000 0
sleep 1

# In the details view the first row sits at about (200, 175) from the window's top left; in large
# icons the second item at (277, 150). The target's list is anywhere right of 1100 and below 200.
# Small steps let the view see the drag distance and XDND the target under the pointer.
drag_to_target() {
    local x=$1 y=$2
    xdotool mousemove "$x" "$y"
    sleep 0.3
    xdotool mousedown 1
    for step in 5 15 30 60 120 250 500 800 1100 1300; do
        xdotool mousemove $((x + step)) 320
        sleep 0.15
    done
    sleep 0.5
}

# Waits until target.7z lists ENTRY.
wait_for_entry() {
    for _ in $(seq 100); do
        if 7zz l -ba "$WORK/target.7z" 2>/dev/null | grep -q "$1"; then return 0; fi
        sleep 0.2
    done
    return 1
}

# Escape ends a drag quietly: nothing is extracted and no box comes up.
drag_to_target 200 175
xdotool key Escape
sleep 0.3
xdotool mouseup 1
sleep 1
[ ! -e "$WORK/tmp/PelkCompressDrag" ] || fail "an abandoned drag extracted files"
if xdotool search --name '^Pelk压缩$' >/dev/null 2>&1; then fail "an abandoned drag showed a box"; fi

drag_to_target 200 175
xdotool mouseup 1
wait_for_entry '文档/图片/photo.bin' || fail "target.7z did not receive the dragged folder"

# Large icons start drags too: a new source window in that mode drags its second item.
kill "${PIDS[1]}"
wait "${PIDS[1]}" 2>/dev/null || true
start_source three "$WORK/source.7z" 2 '^source\.7z'
drag_to_target 277 150
xdotool mouseup 1
wait_for_entry '清单.txt' || fail "target.7z did not receive the item dragged from large icons"

mkdir "$WORK/out"
(cd "$WORK/out" && 7zz x -bso0 -bsp0 ../target.7z)
diff -r "$WORK/src" "$WORK/out" -x readme.txt || fail "the dragged rows arrived with other content"
[ -f "$WORK/out/readme.txt" ] || fail "target.7z lost its own file"
ls -d "$WORK"/tmp/PelkCompressDrag/*/文档 >/dev/null 2>&1 || fail "no drag folder holds the dragged folder"

# A target that gives up. The other window waits 5 seconds for the files of a drop; the source, the
# program's test build for this check, holds its extraction 6.5 seconds (standing in for a big
# item). The folder the user opens goes to a stand-in for the desktop's opener, which writes down
# what it was given.
mkdir -p "$WORK/slow" "$WORK/opener"
head -c 3000000 /dev/urandom >"$WORK/slow/大文件.bin"
(cd "$WORK/slow" && 7zz a -bso0 -bsp0 ../slow.7z 大文件.bin)
printf '#!/bin/sh\nprintf "%%s\\n" "$1" >>"%s/opened"\n' "$WORK" >"$WORK/opener/xdg-open"
chmod +x "$WORK/opener/xdg-open"
kill "${PIDS[-1]}"
wait "${PIDS[-1]}" 2>/dev/null || true
WINDOW_ENV=(PATH="$WORK/opener:$PATH" XDG_CURRENT_DESKTOP=)
PROGRAM=PelkCompressDragCheck
start_source four "$WORK/slow.7z" 0 '^slow\.7z'
drag_to_target 200 175
xdotool mouseup 1
# Polls for a window named by the pattern, for at most $2 tenths of a second.
wait_for_window() {
    for _ in $(seq "$2"); do
        if xdotool search --name "$1" >/dev/null 2>&1; then return 0; fi
        sleep 0.1
    done
    return 1
}
wait_for_window '^正在准备拖拽文件' 50 || fail "no progress window while the slow item was extracted"
if [ -n "$SHOTS" ]; then
    sleep 0.5
    "$BIN/pelk-screenshot" screen "$SHOTS/drag-out-progress.png"
fi
wait_for_window '^Pelk压缩$' 200 || fail "the user was not told that the target took nothing"
if [ -n "$SHOTS" ]; then
    sleep 0.5
    "$BIN/pelk-screenshot" screen "$SHOTS/drag-out-not-taken.png"
fi
BOX=$(xdotool search --onlyvisible --name '^Pelk压缩$' | head -1)
xdotool windowfocus --sync "$BOX" 2>/dev/null || true
xdotool key Return
for _ in $(seq 50); do [ -s "$WORK/opened" ] && break; sleep 0.1; done
[ -s "$WORK/opened" ] || fail "the folder of the extracted copy was not opened"
COPY=$(python3 -c 'import sys, urllib.parse; print(urllib.parse.unquote(urllib.parse.urlparse(sys.argv[1]).path))' \
    "$(head -1 "$WORK/opened")")
cmp "$COPY/大文件.bin" "$WORK/slow/大文件.bin" || fail "the offered folder does not hold the extracted item whole"
if 7zz l -ba "$WORK/target.7z" | grep -q '大文件.bin'; then fail "the target took the item after it gave up"; fi
echo "dragcheck: Escape ended a drag quietly; rows dragged from details and large icons arrived in the other window's archive; a target that gave up left the user told and offered the copy"
