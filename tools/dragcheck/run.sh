#!/bin/bash
# Manual check of a real drag between two windows on an X display (needs xdotool and a window
# manager): the archive window shows ARCHIVE, the second window a target folder; a row is dragged
# from the first onto the second and the drag folder is listed. Run inside a desktop session, or
#   xvfb-run -a -s "-screen 0 2000x800x24" tools/dragcheck/run.sh ARCHIVE
set -u
BIN=$(cd "$(dirname "$0")/../../build/bin" && pwd)
ARCHIVE=${1:?usage: run.sh ARCHIVE}
mkdir -p "${WORK:-/tmp/pelk-dragcheck}/target" "${WORK:-/tmp/pelk-dragcheck}/tmp"
# Two real windows on a virtual X display: drag a row out of the archive window onto the folder window.
export LOCALAPPDATA=${WORK:-/tmp/pelk-dragcheck}/settings1 TMPDIR=${WORK:-/tmp/pelk-dragcheck}/tmp
$BIN/PelkCompress "$ARCHIVE" 2>/dev/null &
A=$!
sleep 3
LOCALAPPDATA=${WORK:-/tmp/pelk-dragcheck}/settings2 $BIN/PelkCompress ${WORK:-/tmp/pelk-dragcheck}/target 2>/dev/null &
B=$!
sleep 3
xdotool search --name "$(basename "$ARCHIVE")" | head -1 > "${WORK:-/tmp/pelk-dragcheck}/wa"
xdotool search --name "target" | head -1 > "${WORK:-/tmp/pelk-dragcheck}/wb"
WA=$(cat ${WORK:-/tmp/pelk-dragcheck}/wa); WB=$(cat ${WORK:-/tmp/pelk-dragcheck}/wb)
xdotool windowmove $WA 0 0; xdotool windowsize $WA 976 640
xdotool windowmove $WB 1000 0; xdotool windowsize $WB 900 640
sleep 1; echo "A=$WA B=$WB"; xdotool getwindowgeometry $WA; xdotool getwindowgeometry $WB
# the third row of the archive root (数据备份.bin): rows start ~y=175 in window coordinates
xdotool mousemove 300 223 click 1
sleep 0.5
xdotool mousemove 300 223 mousedown 1
for x in 320 360 420 600 900 1200 1400; do xdotool mousemove $x 260; sleep 0.2; done
sleep 0.5
xdotool mouseup 1; echo dropped
sleep 3
find ${WORK:-/tmp/pelk-dragcheck}/tmp -maxdepth 3 | head
kill $A $B 2>/dev/null
