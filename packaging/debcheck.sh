#!/usr/bin/env bash
# Checks the Debian package on this machine for real (as root; see docs/install.md): installs it with
# apt-get, starts PelkCompress from the installed desktop entry on an archive (offscreen) and waits
# until the program holds the archive open, then removes the package with dpkg -r and checks that
# none of its files is left. The package is removed again on every way out.
#
# usage: packaging/debcheck.sh PACKAGE.deb
set -euo pipefail

[ $# -eq 1 ] || { echo "usage: $0 PACKAGE.deb" >&2; exit 2; }
package=$(readlink -f "$1")
[ "$(id -u)" -eq 0 ] || { echo "debcheck: run as root (apt-get install, dpkg -r)" >&2; exit 2; }
if dpkg-query -W -f='${Status}' pelkcompress 2>/dev/null | grep -q 'install ok installed'; then
    echo "debcheck: pelkcompress is installed already; remove it first" >&2
    exit 2
fi

work=$(mktemp -d)
program=""
cleanup() {
    [ -z "$program" ] || kill "$program" 2>/dev/null || true
    dpkg -r pelkcompress >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "debcheck: FAILED: $*" >&2
    exit 1
}

dpkg-deb -c "$package" | awk '{ print $6 }' | sed 's|^\./|/|; s| ->.*||' | grep -v '/$' >"$work/files"
DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$package" >"$work/apt.log" 2>&1 ||
    fail "apt-get install: $(tail -5 "$work/apt.log")"
echo "debcheck: installed $(dpkg-query -W -f='${Package} ${Version}' pelkcompress)"

entry="/usr/share/applications/pelkcompress/Pelk压缩.desktop"
[ -f "$entry" ] || fail "no desktop entry $entry"
desktop-file-validate "$entry" || fail "the desktop entry does not validate"

# The archive, and the program started as a desktop starts the entry: Exec with %f replaced.
mkdir -p "$work/home" "$work/archive"
echo "content" >"$work/archive/file.txt"
(cd "$work/archive" && 7z a -bd -bso0 "$work/sample.7z" file.txt)
command=$(sed -n 's/^Exec=//p' "$entry" | head -1)
command=${command//%f/$work/sample.7z}
HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" QT_QPA_PLATFORM=offscreen \
    $command >"$work/program.log" 2>&1 &
program=$!

# Opened: the program holds the archive open while it shows it.
opened=0
for _ in $(seq 1 600); do
    if ls -l "/proc/$program/fd" 2>/dev/null | grep -q -- "-> $work/sample.7z\$"; then
        opened=1
        break
    fi
    kill -0 "$program" 2>/dev/null || break
    sleep 0.1
done
[ "$opened" -eq 1 ] || fail "PelkCompress did not open the archive: $(cat "$work/program.log")"
echo "debcheck: PelkCompress from the desktop entry opened the archive"
kill "$program"
wait "$program" 2>/dev/null || true
program=""

dpkg -r pelkcompress >/dev/null
left=()
while read -r file; do
    [ -e "$file" ] || [ -L "$file" ] && left+=("$file")
done <"$work/files"
[ ${#left[@]} -eq 0 ] || fail "left after dpkg -r: ${left[*]}"
[ ! -e /opt/PelkCompress ] || fail "/opt/PelkCompress is left after dpkg -r"
echo "debcheck: dpkg -r removed every file of the package"
echo "debcheck: passed"
