#!/usr/bin/env bash
# The context menu in a real Nautilus, on an X server and a session bus of its own, with a private
# registry, profile and folders:
#   1. one archive selected: the menu holds the four archive commands;
#   2. two files selected: the menu holds the two add commands;
#   3. choosing "解压到当前文件夹(X)" for the archive: the main program extracts it beside it.
# The menus are saved as screenshots (menu-archive.png, menu-files.png) in OUT_FOLDER.
#
#   tools/nautiluscheck/run.sh BIN_FOLDER [OUT_FOLDER]
#
# BIN_FOLDER is a full build's (PelkCompress, PelkCompressShellExt.so, PelkShellHost, pelkarc, the
# provider). Needs nautilus, python3-nautilus, Xvfb, dbus-daemon and xdotool. Not part of the test
# suite; it leaves nothing behind but OUT_FOLDER.
set -euo pipefail
BIN=$(cd "${1:?usage: run.sh BIN_FOLDER [OUT_FOLDER]}" && pwd)
OUT=${2:-.}
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)
for tool in nautilus Xvfb dbus-daemon xdotool; do
    command -v "$tool" >/dev/null || { echo "nautiluscheck: $tool is missing" >&2; exit 2; }
done
WORK=$(mktemp -d)
# Every process of the check (Xvfb, the bus, Nautilus and the services the bus starts for it)
# carries this mark in its environment, so that all of them, and only they, are ended at the end.
MARK="PELK_NAUTILUS_CHECK=$WORK"
cleanup() {
    for proc in /proc/[0-9]*; do
        [ "${proc#/proc/}" = $$ ] && continue
        { tr '\0' '\n' <"$proc/environ" | grep -qxF "$MARK" && kill -9 "${proc#/proc/}"; } 2>/dev/null
    done
    wait 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT
fail() {
    echo "nautiluscheck: $*" >&2
    [ -n "${DISPLAY:-}" ] && /usr/bin/python3 "$(dirname "$0")/screenshot.py" "$OUT/failure.png" 2>/dev/null
    [ -f "$WORK/provider.log" ] && sed 's/^/  provider: /' "$WORK/provider.log" >&2
    exit 1
}
# Polls until the command succeeds or about 30 seconds have passed.
wait_until() {
    for _ in $(seq 300); do "$@" && return 0; sleep 0.1; done
    return 1
}
marked() {
    env "$MARK" "$@"
}

# A profile of its own: settings, the provider link, the registry, the runtime folder.
export HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/config" XDG_DATA_HOME="$WORK/data" XDG_CACHE_HOME="$WORK/cache"
export XDG_RUNTIME_DIR="$WORK/runtime" PELK_REGISTRY_FOLDER="$WORK/registry" PELK_NAUTILUS_LOG="$WORK/provider.log"
export LANG=C.UTF-8 GDK_BACKEND=x11 GSK_RENDERER=cairo LIBGL_ALWAYS_SOFTWARE=1 GTK_A11Y=none NO_AT_BRIDGE=1
unset QT_QPA_PLATFORM WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$XDG_DATA_HOME/nautilus-python/extensions"
chmod 700 "$XDG_RUNTIME_DIR"
ln -s "$BIN/pelkcompress_menu.py" "$XDG_DATA_HOME/nautilus-python/extensions/"
"$BIN/PelkShellHost" --register "$BIN/PelkCompressShellExt.so" >/dev/null

mkdir -p "$WORK/one/source" "$WORK/two"
echo "在真实的文件管理器里解压" >"$WORK/one/source/inside.txt"
"$BIN/pelkarc" create "$WORK/one/photos.zip" "$WORK/one/source/inside.txt" >/dev/null
rm -r "$WORK/one/source"
echo a >"$WORK/two/a.txt"
echo b >"$WORK/two/b.txt"

marked Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$WORK/display" 2>/dev/null &
wait_until test -s "$WORK/display" || fail "Xvfb did not start"
export DISPLAY=":$(cat "$WORK/display")"
marked dbus-daemon --session --nofork --print-address=3 3>"$WORK/bus" 2>/dev/null &
wait_until test -s "$WORK/bus" || fail "the session bus did not start"
DBUS_SESSION_BUS_ADDRESS=$(head -1 "$WORK/bus")
export DBUS_SESSION_BUS_ADDRESS

marked nautilus --new-window "$WORK/one" >"$WORK/nautilus.log" 2>&1 &
wait_until xdotool search --onlyvisible --class nautilus >/dev/null || fail "no Nautilus window"
WINDOW=$(xdotool search --onlyvisible --class nautilus | tail -1)

# Selects everything in the folder shown and opens the selection's context menu from the keyboard,
# trying again while the view is still filling; the menu's screenshot goes to OUT/NAME.
open_menu() {
    local name=$1
    for _ in 1 2 3 4 5 6; do
        : >"$WORK/provider.log"
        xdotool mousemove --window "$WINDOW" 600 400 click 1
        xdotool key --clearmodifiers ctrl+a
        xdotool key --clearmodifiers shift+F10
        for _ in $(seq 50); do grep -q '^menu' "$WORK/provider.log" && break 2; sleep 0.1; done
        xdotool key Escape
    done
    grep -q '^menu' "$WORK/provider.log" || fail "Nautilus did not ask the provider"
    sleep 1  # let the menu paint
    /usr/bin/python3 "$(dirname "$0")/screenshot.py" "$OUT/$name"
}

# True when the window's title names FOLDER_NAME (Nautilus titles a window after its folder).
shows() {
    case "$(xdotool getwindowname "$WINDOW")" in "$1" | "$1 "*) return 0 ;; *) return 1 ;; esac
}

# Shows FOLDER in the window (typed into the location bar), trying again while a menu is still
# closing.
go_to() {
    for _ in 1 2 3 4 5; do
        xdotool key --clearmodifiers Escape ctrl+l
        xdotool type --delay 20 "$1"
        xdotool key Return
        for _ in $(seq 50); do shows "$(basename "$1")" && return 0; sleep 0.1; done
    done
    fail "Nautilus did not open $1 (its title: $(xdotool getwindowname "$WINDOW"))"
}

wait_until shows one || fail "Nautilus did not open $WORK/one"
open_menu menu-archive.png
grep -qxF $'menu\t用Pelk压缩打开(Q)\t解压到(F)...\t解压到当前文件夹(X)\t解压到 "photos\\" (E)' "$WORK/provider.log" ||
    fail "the archive did not get the four archive commands"
xdotool key Escape

go_to "$WORK/two"
open_menu menu-files.png
grep -qxF $'menu\t添加到压缩文件(A)...\t添加到 "two.zip" (T)' "$WORK/provider.log" ||
    fail "the two files did not get the two add commands"
xdotool key Escape

# Choose "解压到当前文件夹(X)". The menu opens on its first item; Up wraps to the last one
# (Properties), and the provider's items stand right above it, so three steps up reach it. The
# provider's log says which item was really chosen.
go_to "$WORK/one"
open_menu menu-archive-again.png
xdotool key Up Up Up Return
wait_until grep -q '^invoke' "$WORK/provider.log" || fail "no item was chosen"
grep -q $'^invoke\t解压到当前文件夹(X)\t0x00000000$' "$WORK/provider.log" || fail "another item was chosen"
wait_until test -f "$WORK/one/inside.txt" || fail "the archive was not extracted"
[ "$(cat "$WORK/one/inside.txt")" = "在真实的文件管理器里解压" ] || fail "the extracted file differs"
echo "nautiluscheck: one archive got the four archive commands, two files the two add commands,"
echo "nautiluscheck: and 解压到当前文件夹(X) extracted photos.zip (screenshots in $OUT)"
