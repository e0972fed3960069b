#!/usr/bin/env bash
# Makes the Debian package: a system-wide install of a build, for every user of the machine.
#
#   /opt/PelkCompress/                          the program folder, as the per-user install lays it out
#   /usr/share/applications/pelkcompress/Pelk压缩.desktop   the desktop entry (Open With for archives)
#   /usr/share/icons/hicolor/*/apps/pelkcompress.{png,svg}  the icon
#   /usr/share/nautilus-python/extensions/pelkcompress_menu.py  the menu provider, loading the
#                                               handler from /opt/PelkCompress by path
#
# No maintainer script: dpkg's triggers refresh the desktop, MIME and icon caches, and `dpkg -r`
# removes exactly the files above. Per-user settings stay.
#
# usage: make-deb.sh BIN_FOLDER OUTPUT_FOLDER VERSION   (prints the package's path)
set -euo pipefail

here=$(dirname "$(readlink -f "$0")")
[ $# -eq 3 ] || { echo "usage: $0 BIN_FOLDER OUTPUT_FOLDER VERSION" >&2; exit 2; }
bin=$(readlink -f "$1") output=$2 version=$3
readonly FOLDER=/opt/PelkCompress
readonly ICON_SIZES=(16 32 48 128 256)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root="$work/root"
mkdir -p "$root/DEBIAN"

HOME=${HOME:-$work} "$here/install.sh" --from "$bin" --prefix "$root$FOLDER" --files-only --quiet
mkdir -p "$root/usr/share/applications/pelkcompress"
"$here/install.sh" --desktop-entry "$root/usr/share/applications/pelkcompress/Pelk压缩.desktop" --prefix "$FOLDER"
for size in "${ICON_SIZES[@]}"; do
    install -D -m 644 "$bin/skin/icons/pelkcompress-$size.png" \
        "$root/usr/share/icons/hicolor/${size}x$size/apps/pelkcompress.png"
done
install -D -m 644 "$bin/skin/icons/pelkcompress.svg" "$root/usr/share/icons/hicolor/scalable/apps/pelkcompress.svg"
provider="$root/usr/share/nautilus-python/extensions/pelkcompress_menu.py"
install -D -m 644 "$bin/pelkcompress_menu.py" "$provider"
sed -i "s|^INSTALLED_FOLDER = None$|INSTALLED_FOLDER = \"$FOLDER\"|" "$provider"
grep -q "^INSTALLED_FOLDER = \"$FOLDER\"$" "$provider" || { echo "make-deb: the provider has no INSTALLED_FOLDER line" >&2; exit 1; }

# The libraries the programs link, as Debian names their packages; the engine, the window
# toolkit's platform plugins and Python's Nautilus binding are loaded at run time, so named here.
mkdir -p "$work/debian"
printf 'Source: pelkcompress\n\nPackage: pelkcompress\nArchitecture: any\n' >"$work/debian/control"
executables=()
for file in "$root$FOLDER"/*; do
    if [ -f "$file" ] && [ ! -L "$file" ] && cmp -s -n 4 "$file" <(printf '\177ELF'); then executables+=("$file"); fi
done
libraries=$(cd "$work" && dpkg-shlibdeps -O --ignore-missing-info -l"$root$FOLDER" "${executables[@]/#/-e}" 2>/dev/null | sed -n 's/^shlibs:Depends=//p')
[ -n "$libraries" ] || { echo "make-deb: dpkg-shlibdeps found no libraries" >&2; exit 1; }
rm -rf "$work/debian"

architecture=$(dpkg --print-architecture)
size=$(du -sk "$root" | cut -f1)
cat >"$root/DEBIAN/control" <<CONTROL
Package: pelkcompress
Version: $version
Architecture: $architecture
Maintainer: PelkCompress developers <packages@pelkcompress.com>
Installed-Size: $size
Depends: p7zip-full, qt6-qpa-plugins, $libraries
Recommends: python3-nautilus, gir1.2-nautilus-4.0, qt6-translations-l10n
Section: utils
Priority: optional
Homepage: https://www.pelkcompress.com/
Description: desktop archive manager with a Chinese-language interface
 PelkCompress creates 7z and ZIP archives and extracts and tests every format
 the 7-Zip engine reads. It adds its commands to Nautilus's context menu and
 opens archives from the file manager.
CONTROL
find "$root" -type d -exec chmod 755 {} +
mkdir -p "$output"
package="$output/pelkcompress_${version}_$architecture.deb"
dpkg-deb --root-owner-group -Zgzip --build "$root" "$package" >/dev/null
echo "$package"
