#!/usr/bin/env bash
# Signs an update package in place: appends a detached CMS signature (SHA-256, one signer) over
# the package's bytes and the trailer the updater reads (docs/updater.md):
#   [package][signature, DER][its length, 8 bytes little-endian]["PELKSIG1"]
#
# usage: sign-package.sh PACKAGE SIGNER_CERT.pem SIGNER_KEY.pem [CHAIN.pem]
# CHAIN holds the intermediate certificates between the signer and a trusted root, if any.
set -euo pipefail

if [ $# -lt 3 ] || [ $# -gt 4 ]; then
    echo "usage: $0 PACKAGE SIGNER_CERT.pem SIGNER_KEY.pem [CHAIN.pem]" >&2
    exit 2
fi
package=$1 certificate=$2 key=$3 chain=${4:-}

if [ "$(tail -c 8 "$package" 2>/dev/null)" = "PELKSIG1" ]; then
    echo "$package is signed already" >&2
    exit 1
fi

signature=$(mktemp)
trap 'rm -f "$signature"' EXIT
openssl cms -sign -binary -md sha256 -nosmimecap -outform DER \
    -in "$package" -signer "$certificate" -inkey "$key" ${chain:+-certfile "$chain"} -out "$signature"

length=$(stat -c %s "$signature")
cat "$signature" >>"$package"
for shift in 0 8 16 24 32 40 48 56; do
    printf "\\$(printf '%03o' $(((length >> shift) & 255)))"
done >>"$package"
printf 'PELKSIG1' >>"$package"
