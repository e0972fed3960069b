#!/usr/bin/env bash
# Renders the product icon (skin/icons/pelkcompress.svg) to the PNG sizes the windows, the desktop
# entry and the file manager's menu use. Run after changing the SVG; the PNGs are kept in the repo.
# Needs rsvg-convert (librsvg2-bin) and python3.
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")/../../skin/icons"
for size in 16 32 48 128 256; do
    rsvg-convert --width "$size" --height "$size" pelkcompress.svg --output "pelkcompress-$size.png"
done
# The combo boxes' arrow, at twice its size for sharp drawing on any scale.
rsvg-convert --width 20 --height 12 down-arrow.svg --output down-arrow.png
# The Windows icon file the context menu shows beside its entries, from the same renderings.
python3 ../../tools/icon/pack_icon.py ../../app/PelkCompress.ico \
    pelkcompress-16.png pelkcompress-32.png pelkcompress-48.png
