#!/usr/bin/env bash
# Makes the installer package: installer-stub.sh with the program files of a build appended as a
# gzip-compressed tar, signed for the updater when a signer is given.
#
# usage: make-installer.sh BIN_FOLDER OUTPUT [--sign CERT.pem KEY.pem [CHAIN.pem]] [--stop-at STEP]
#   --stop-at STEP  a test build: the install stops itself (SIGSTOP) at STEP ("staged": the new
#                   program folder is complete, the old one still in place; "swapped")
set -euo pipefail

here=$(dirname "$(readlink -f "$0")")
[ $# -ge 2 ] || { echo "usage: $0 BIN_FOLDER OUTPUT [--sign CERT KEY [CHAIN]] [--stop-at STEP]" >&2; exit 2; }
bin=$(readlink -f "$1") output=$2
shift 2
signing=() stop_at=""
while [ $# -gt 0 ]; do
    case "$1" in
        --sign)
            signing=("$2" "$3")
            shift 3
            if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then signing+=("$1"); shift; fi
            ;;
        --stop-at) stop_at=$2; shift 2 ;;
        *) echo "make-installer: unknown argument $1" >&2; exit 2 ;;
    esac
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
payload="$work/payload"
mkdir -p "$payload/systemd/user"
# The program files exactly as an install lays them out, and the helper the install runs.
HOME=${HOME:-$work} "$here/install.sh" --from "$bin" --prefix "$payload/files" --files-only --quiet
cp "$bin/pelksetup" "$payload/files/pelksetup"
cp "$here/install.sh" "$payload/install.sh"
cp "$here/systemd/user/"* "$payload/systemd/user/"
[ -z "$stop_at" ] || printf '%s' "$stop_at" >"$payload/stop-at"
tar -czf "$work/payload.tar.gz" --owner=0 --group=0 --sort=name -C "$payload" .

stub_length=$(stat -c %s "$here/installer-stub.sh")
payload_length=$(stat -c %s "$work/payload.tar.gz")
mkdir -p "$(dirname "$output")"
sed -e "s/^readonly PAYLOAD_OFFSET=0000000000$/readonly PAYLOAD_OFFSET=$(printf '%010d' "$stub_length")/" \
    -e "s/^readonly PAYLOAD_LENGTH=0000000000$/readonly PAYLOAD_LENGTH=$(printf '%010d' "$payload_length")/" \
    "$here/installer-stub.sh" >"$output.tmp"
[ "$(stat -c %s "$output.tmp")" -eq "$stub_length" ] || { echo "make-installer: the stub changed length" >&2; exit 1; }
cat "$work/payload.tar.gz" >>"$output.tmp"
chmod 755 "$output.tmp"
if [ ${#signing[@]} -gt 0 ]; then "$here/sign-package.sh" "$output.tmp" "${signing[@]}"; fi
mv -f "$output.tmp" "$output"
