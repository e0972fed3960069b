#!/usr/bin/env bash
# The PelkCompress installer: this script, the program's files after it as a gzip-compressed tar,
# and the signature trailer after those (docs/install.md). The update check starts it as
#   INSTALLER -silence -installDir=DIR -update
# and a user may start it with any of the three:
#   -silence         ask nothing, print nothing but errors
#   -installDir=DIR  install into DIR (default ~/.local/opt/PelkCompress); quotes around DIR are dropped
#   -update          keep the user's settings and registration, replace only the program files
# Switches may start with "-" or "/". It installs exactly as `./pelk install` does.
set -euo pipefail

# Filled in by make-installer.sh, each to the same width, so the script's length stays the same.
readonly PAYLOAD_OFFSET=0000000000
readonly PAYLOAD_LENGTH=0000000000

silence=0 update=0 install_dir=""
for argument in "$@"; do
    case "$argument" in
        [-/]silence) silence=1 ;;
        [-/]update) update=1 ;;
        [-/]installDir=*)
            install_dir=${argument#?installDir=}
            install_dir=${install_dir#\"}
            install_dir=${install_dir%\"}
            ;;
        *) echo "installer: unknown switch $argument (-silence, -installDir=DIR, -update)" >&2; exit 2 ;;
    esac
done

if [ "$silence" -eq 0 ] && [ -t 0 ] && [ "$update" -eq 0 ]; then
    read -r -p "Install PelkCompress into ${install_dir:-$HOME/.local/opt/PelkCompress}? [Y/n] " answer
    case "$answer" in [nN]*) exit 1 ;; esac
fi

unpacked=$(mktemp -d "${TMPDIR:-/tmp}/PelkCompressSetup.XXXXXX")
trap 'rm -rf "$unpacked"' EXIT
head -c $((10#$PAYLOAD_OFFSET + 10#$PAYLOAD_LENGTH)) "$0" | tail -c $((10#$PAYLOAD_LENGTH)) |
    tar -xzf - -C "$unpacked"

options=(--from "$unpacked/files")
[ -n "$install_dir" ] && options+=(--prefix "$install_dir")
[ "$update" -eq 1 ] && options+=(--update)
[ "$silence" -eq 1 ] && options+=(--quiet)
"$unpacked/install.sh" "${options[@]}"
exit $?
