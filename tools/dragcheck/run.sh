#!/usr/bin/env bash
# A real drag between two main windows on an X server: a folder row is dragged out of the window
# showing source.7z and dropped on the window showing target.7z. This goes through everything the
# offscreen tests cannot: the view starting the drag, XDND between two processes, the data object
# extracting into a drag folder only when the drop asks for the file list, and the drop adding the
# files into the target archive. The check passes when target.7z holds the dragged folder with the
# same content.
#
#   tools/dragcheck/run.sh BIN_FOLDER
#
# It starts its own Xvfb (needs Xvfb, xdotool and 7zz) and leaves nothing behind.
set -euo pipefail
BIN=$(cd "${1:?usage: run.sh BIN_FOLDER}" && pwd)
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

# source.7z holds one folder row (文档, with two files); target.7z one file.
mkdir -p "$WORK/src/文档/图片" "$WORK/dst" "$WORK/tmp"
echo "第一份" >"$WORK/src/文档/说明.txt"
head -c 300000 /dev/urandom >"$WORK/src/文档/图片/photo.bin"
echo target >"$WORK/dst/readme.txt"
(cd "$WORK/src" && 7zz a -bso0 -bsp0 ../source.7z 文档)
(cd "$WORK/dst" && 7zz a -bso0 -bsp0 ../target.7z readme.txt)

# Each window keeps its own settings and temporary folder.
start_window() {
    local name=$1 archive=$2
    mkdir -p "$WORK/$name"
    LOCALAPPDATA="$WORK/$name" TMPDIR="$WORK/tmp" XDG_RUNTIME_DIR="$WORK/$name" \
        "$BIN/PelkCompress" "$archive" >"$WORK/$name.log" 2>&1 &
    PIDS+=($!)
}
start_window one "$WORK/source.7z"
start_window two "$WORK/target.7z"
SOURCE=$(xdotool search --sync --name '^source\.7z' | head -1)
TARGET=$(xdotool search --sync --name '^target\.7z' | head -1)
xdotool windowmove --sync "$SOURCE" 0 0
xdotool windowmove --sync "$TARGET" 1000 0
sleep 1

# The first row of a list sits about 175 pixels below the window's top; the target's list is
# anywhere right of 1100 and below 200. Small steps let Qt see the drag distance and XDND the
# target under the pointer.
drag_first_row_to_target() {
    xdotool mousemove 200 175 click 1
    sleep 0.3
    xdotool mousedown 1
    for x in 205 215 230 260 320 450 700 1000 1300 1500; do
        xdotool mousemove "$x" 320
        sleep 0.15
    done
    sleep 0.5
}

# Escape ends a drag quietly: nothing is extracted and no box comes up.
drag_first_row_to_target
xdotool key Escape
sleep 0.3
xdotool mouseup 1
sleep 1
[ ! -e "$WORK/tmp/PelkCompressDrag" ] || fail "an abandoned drag extracted files"
if xdotool search --name '^Pelk压缩$' >/dev/null 2>&1; then fail "an abandoned drag showed a box"; fi

drag_first_row_to_target
xdotool mouseup 1

# The drop starts an add task in the target window; wait for it to rewrite the archive.
for _ in $(seq 100); do
    if 7zz l -ba "$WORK/target.7z" 2>/dev/null | grep -q '文档/图片/photo.bin'; then break; fi
    sleep 0.2
done
7zz l -ba "$WORK/target.7z" | grep -q '文档/图片/photo.bin' || fail "target.7z did not receive the dragged folder"
mkdir "$WORK/out"
(cd "$WORK/out" && 7zz x -bso0 -bsp0 ../target.7z)
diff -r "$WORK/src/文档" "$WORK/out/文档" || fail "the dragged folder arrived with other content"
[ -f "$WORK/out/readme.txt" ] || fail "target.7z lost its own file"
ls -d "$WORK"/tmp/PelkCompressDrag/*/文档 >/dev/null 2>&1 || fail "no drag folder holds the dragged folder"
echo "dragcheck: Escape ended a drag quietly; a folder dragged from one window arrived in the other window's archive"
