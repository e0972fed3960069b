#!/usr/bin/env bash
# Installs PelkCompress for the current user: the program folder, its registration, the file
# manager's menu provider, the desktop entries, the MIME associations, the icons and the updater's
# user units. docs/install.md lists every file, key and link this creates; the uninstaller removes
# exactly those. `./pelk install` and the installer package both run this script.
#
# usage: install.sh --from FOLDER [--prefix DIR] [--update | --files-only] [--quiet]
#        install.sh --desktop-entry FILE --prefix DIR
#   --from FOLDER  where the built programs are (build/bin, or the unpacked installer's files/),
#                  with pelksetup beside them
#   --prefix DIR   the install folder (default ~/.local/opt/PelkCompress)
#   --update       replace only the program files: settings and registration stay as they are
#                  (a folder without the main program gets the whole install)
#   --files-only   only the program files, nothing registered (what the packages are made of)
#   --quiet        print nothing but errors
#   --desktop-entry FILE  only write the desktop entry for programs in DIR (the Debian package's)
#
# Every step can run again and leaves one of each. The program files are put in place in one
# step: a run that fails or is killed leaves the old programs working.
set -euo pipefail

readonly PRODUCT=PelkCompress
readonly ENTRY_NAME="Pelk压缩"
readonly MENU_FOLDER=pelkcompress  # the start-menu folder; desktop file IDs below it get its prefix
readonly DESKTOP_ID="$MENU_FOLDER-$ENTRY_NAME.desktop"
readonly ICON_NAME=pelkcompress
readonly CONTEXT_MENU_KEY='Software\PelkCompress\ContextMenu'
readonly UNINSTALL_KEY='Software\Microsoft\Windows\CurrentVersion\Uninstall\{0E8D33DA-EB3B-2224-8303-KK91012456AF}'
readonly UNITS=(PelkCompressUpdater.service PelkCompressUpdater.timer
    PelkCompressUpdaterLoop.service PelkCompressUpdaterLoop.timer)
readonly TIMERS=(PelkCompressUpdater.timer PelkCompressUpdaterLoop.timer)
# The program files: a missing one stops the install.
readonly REQUIRED_FILES=(PelkCompress PelkCompressShellExt.so PelkCompressUpdater PelkunInstall PelkVersion.so
    pelkarc PelkShellHost PelkShellHost.so pelkcompress_menu.py PelkCompress.ico 7z.so)
readonly ICON_SIZES=(16 32 48 128 256)
# Opened with PelkCompress: every type the context menu treats as an archive, and the compressed
# tar types. The first group makes it the default application and is the desktop entry's MimeType;
# the others are only added associations, because a type in MimeType makes the program the
# fallback default wherever no other program claims the type (.deb, .iso, .wim must never be).
readonly DEFAULT_TYPES=(application/x-7z-compressed application/zip application/vnd.rar application/x-tar
    application/x-compressed-tar application/x-bzip-compressed-tar application/x-xz-compressed-tar
    application/x-zstd-compressed-tar application/x-lzma-compressed-tar application/x-tarz)
readonly OTHER_TYPES=(application/vnd.ms-cab-compressed application/x-cd-image application/gzip
    application/x-bzip application/x-bzip2 application/x-xz application/x-ms-wim application/x-arj
    application/x-lha application/vnd.debian.binary-package application/zstd)

here=$(dirname "$(readlink -f "$0")")
from="" prefix="" update=0 files_only=0 quiet=0 desktop_entry=""

say() { [ "$quiet" -eq 1 ] || echo "$*"; }
die() {
    echo "install: $*" >&2
    exit 1
}

parse_arguments() {
    while [ $# -gt 0 ]; do
        case "$1" in
            --from) from=${2:?--from needs a folder}; shift 2 ;;
            --prefix) prefix=${2:?--prefix needs a folder}; shift 2 ;;
            --update) update=1; shift ;;
            --files-only) files_only=1; shift ;;
            --desktop-entry) desktop_entry=${2:?--desktop-entry needs a file}; shift 2 ;;
            --quiet) quiet=1; shift ;;
            *) die "unknown argument $1 (usage: install.sh --from FOLDER [--prefix DIR] [--update] [--quiet])" ;;
        esac
    done
    if [ -n "$desktop_entry" ]; then
        [ -n "$prefix" ] || die "--desktop-entry needs --prefix"
    else
        [ -n "$from" ] || die "--from FOLDER is required"
        from=$(readlink -f "$from")
    fi
    : "${HOME:?HOME is not set}"
    prefix=${prefix:-$HOME/.local/opt/$PRODUCT}
    case "$prefix" in /*) ;; *) prefix="$(pwd)/$prefix" ;; esac
    # The folder goes into Exec and ExecStart lines and registry values as it is: characters those
    # formats would need to quote or expand are refused rather than escaped three ways.
    if [[ "$prefix" =~ [[:space:][:cntrl:]\"\'\\\$\`%\;] ]]; then
        die "the install folder may not hold blanks, quotes, backslashes or \$ \` % ; ($prefix)"
    fi
    # A link as the install folder is followed, so that the folder itself is replaced, not the link.
    if [ -z "$desktop_entry" ]; then
        mkdir -p "$(dirname "$prefix")"
        prefix=$(readlink -m "$prefix")
    fi
}

data_home() { echo "${XDG_DATA_HOME:-$HOME/.local/share}"; }
config_home() { echo "${XDG_CONFIG_HOME:-$HOME/.config}"; }

# The desktop folder: $XDG_DESKTOP_DIR, else the user-dirs.dirs entry, else ~/Desktop.
desktop_folder() {
    if [ -n "${XDG_DESKTOP_DIR:-}" ]; then
        echo "$XDG_DESKTOP_DIR"
        return
    fi
    local dirs line
    dirs="$(config_home)/user-dirs.dirs"
    if [ -f "$dirs" ] && line=$(grep -m1 '^XDG_DESKTOP_DIR=' "$dirs"); then
        line=${line#XDG_DESKTOP_DIR=}
        line=${line//\"/}
        echo "${line/\$HOME/$HOME}"
        return
    fi
    echo "$HOME/Desktop"
}

setup() { "$from/pelksetup" "$@"; }

# A test build of the installer stops itself at the step named in its "stop-at" file, so that a
# test can kill it exactly there; a release package has no such file.
checkpoint() {
    if [ -f "$here/stop-at" ] && [ "$(cat "$here/stop-at")" = "$1" ]; then kill -STOP $$; fi
}

# Puts the new program folder in place of the old one in one step. Where the file system cannot
# exchange two folders, two renames are used and a run killed between them is repaired by the next.
swap_into_place() {
    local staged=$1
    if [ ! -e "$prefix" ]; then
        mv -T "$staged" "$prefix"
    elif ! setup exchange "$staged" "$prefix" 2>/dev/null; then
        local old="$prefix.old"
        rm -rf "$old"
        mv -T "$prefix" "$old"
        mv -T "$staged" "$prefix"
        staged=$old
    fi
    rm -rf "$staged"
}

# A folder that an earlier run left between its two renames is the old program: put it back.
repair_interrupted_swap() {
    if [ ! -e "$prefix" ] && [ -d "$prefix.old" ]; then mv -T "$prefix.old" "$prefix"; fi
    rm -rf "$prefix.old"
    local stale
    for stale in "$(dirname "$prefix")/.$(basename "$prefix").new-"*; do
        [ -d "$stale" ] && rm -rf "$stale"
    done
    return 0
}

install_program_files() {
    local name
    for name in "${REQUIRED_FILES[@]}"; do
        [ -e "$from/$name" ] || [ -L "$from/$name" ] || die "$from/$name is missing (build first)"
    done
    [ -d "$from/skin" ] || die "$from/skin is missing (build first)"
    repair_interrupted_swap
    local staged
    staged=$(mktemp -d "$(dirname "$prefix")/.$(basename "$prefix").new-XXXXXX")
    # Files of the old folder that are not ours stay; ours are replaced.
    [ -d "$prefix" ] && cp -a "$prefix/." "$staged/"
    rm -rf "$staged/skin"
    for name in "${REQUIRED_FILES[@]}"; do
        if [ -e "$from/$name" ] || [ -L "$from/$name" ]; then
            rm -f "$staged/$name"
            cp -P --preserve=mode "$from/$name" "$staged/$name"
        fi
    done
    cp -R "$from/skin" "$staged/skin"
    chmod -R u+rwX,go+rX,go-w "$staged"
    sync -f "$staged" 2>/dev/null || true
    checkpoint staged
    swap_into_place "$staged"
    checkpoint swapped
    say "Program files installed in $prefix"
}

register_shell_extension() {
    "$prefix/PelkShellHost" --register "$prefix/PelkCompressShellExt.so" >/dev/null ||
        die "registering the shell extension failed"
    setup set HKCU "$CONTEXT_MENU_KEY" AppPath "$prefix/PelkCompress"
}

write_uninstall_entry() {
    local version
    version=$(setup version "$prefix" 2>/dev/null) || version=""
    setup set HKCU "$UNINSTALL_KEY" DisplayName "$ENTRY_NAME"
    setup set HKCU "$UNINSTALL_KEY" DisplayVersion "$version"
    setup set HKCU "$UNINSTALL_KEY" Publisher "$PRODUCT"
    setup set HKCU "$UNINSTALL_KEY" InstallLocation "$prefix"
    setup set HKCU "$UNINSTALL_KEY" DisplayIcon "$prefix/PelkCompress.ico"
    setup set HKCU "$UNINSTALL_KEY" UninstallString "\"$prefix/PelkunInstall\""
    setup set HKCU "$UNINSTALL_KEY" QuietUninstallString "\"$prefix/PelkunInstall\" -silence"
}

# After an update the list of installed programs shows the new version.
refresh_uninstall_version() {
    local version
    if setup get HKCU "$UNINSTALL_KEY" DisplayName >/dev/null 2>&1 &&
        version=$(setup version "$prefix" 2>/dev/null); then
        setup set HKCU "$UNINSTALL_KEY" DisplayVersion "$version"
    fi
}

install_menu_provider() {
    local extensions
    extensions="$(data_home)/nautilus-python/extensions"
    mkdir -p "$extensions"
    ln -sfn "$prefix/pelkcompress_menu.py" "$extensions/pelkcompress_menu.py"
}

write_desktop_entry() {
    local types
    types=$(printf '%s;' "${DEFAULT_TYPES[@]}")
    cat >"$1" <<EOF
[Desktop Entry]
Type=Application
Version=1.4
Name=$ENTRY_NAME
GenericName=压缩文件管理器
Comment=创建压缩文件，浏览、解压和测试压缩文件
Exec=$prefix/PelkCompress %f
TryExec=$prefix/PelkCompress
Icon=$ICON_NAME
Terminal=false
Categories=Utility;Archiving;Compression;Qt;
Keywords=zip;7z;rar;tar;archive;压缩;解压;
MimeType=$types
EOF
}

install_desktop_entries() {
    local applications desktop
    applications="$(data_home)/applications"
    mkdir -p "$applications/$MENU_FOLDER"
    write_desktop_entry "$applications/$MENU_FOLDER/$ENTRY_NAME.desktop"
    # The shortcut goes on a desktop that exists; none is made for it.
    desktop=$(desktop_folder)
    if [ -d "$desktop" ]; then
        write_desktop_entry "$desktop/$ENTRY_NAME.desktop"
        chmod 755 "$desktop/$ENTRY_NAME.desktop"
    fi
    if command -v update-desktop-database >/dev/null; then
        update-desktop-database -q "$applications" || true
    fi
}

# Sets KEY=VALUE in [SECTION] of an INI file (mimeapps.list), keeping every other line. With
# "append", VALUE is added to the key's ;-list unless it is there already.
ini_set() {
    local file=$1 section=$2 key=$3 value=$4 mode=${5:-replace}
    [ -f "$file" ] || : >"$file"
    awk -v section="[$section]" -v key="$key" -v value="$value" -v mode="$mode" '
        function emit() {
            if (mode == "append" && old != "") {
                n = split(old, items, ";")
                for (i = 1; i <= n; i++) if (items[i] == value) { print key "=" old; return }
                print key "=" (old ~ /;$/ ? old : old ";") value ";"
            } else {
                print key "=" value (mode == "append" ? ";" : "")
            }
        }
        /^\[/ {
            if (inside && !done) { emit(); done = 1 }
            inside = ($0 == section); seen = seen || inside
        }
        inside && index($0, key "=") == 1 { if (!done) { old = substr($0, length(key) + 2); emit(); done = 1 } next }
        { print }
        END {
            if (!seen) print section
            if (!done) emit()
        }' "$file" >"$file.tmp"
    mv "$file.tmp" "$file"
}

install_mime_associations() {
    local list type
    list="$(config_home)/mimeapps.list"
    mkdir -p "$(config_home)"
    for type in "${DEFAULT_TYPES[@]}" "${OTHER_TYPES[@]}"; do
        ini_set "$list" "Added Associations" "$type" "$DESKTOP_ID" append
    done
    for type in "${DEFAULT_TYPES[@]}"; do
        ini_set "$list" "Default Applications" "$type" "$DESKTOP_ID"
    done
}

install_icons() {
    local icons size
    icons="$(data_home)/icons/hicolor"
    for size in "${ICON_SIZES[@]}"; do
        install -D -m 644 "$prefix/skin/icons/$ICON_NAME-$size.png" "$icons/${size}x$size/apps/$ICON_NAME.png"
    done
    install -D -m 644 "$prefix/skin/icons/$ICON_NAME.svg" "$icons/scalable/apps/$ICON_NAME.svg"
    # Icon caches are rebuilt when the theme folder is newer than they are.
    touch "$icons"
}

# The updater's timers, started by the user's systemd where a user manager runs.
install_updater_units() {
    local units unit
    units="$(config_home)/systemd/user"
    mkdir -p "$units"
    for unit in "${UNITS[@]}"; do
        if [ -f "$here/systemd/user/$unit.in" ]; then
            sed "s|@PELK_UNIT_INSTALL_DIR@|$prefix|g" "$here/systemd/user/$unit.in" >"$units/$unit"
        else
            cp "$here/systemd/user/$unit" "$units/$unit"
        fi
        chmod 644 "$units/$unit"
    done
    if systemctl --user show-environment >/dev/null 2>&1; then
        systemctl --user daemon-reload
        systemctl --user enable --now "${TIMERS[@]}" >/dev/null 2>&1 || die "enabling the updater's timers failed"
        say "Updater timers enabled"
    else
        say "No systemd user manager runs: the updater's timers are installed but not enabled"
    fi
}

main() {
    parse_arguments "$@"
    if [ -n "$desktop_entry" ]; then
        write_desktop_entry "$desktop_entry"
        return
    fi
    if [ "$files_only" -eq 1 ]; then
        install_program_files
        return
    fi
    if [ "$update" -eq 1 ] && [ -x "$prefix/PelkCompress" ]; then
        install_program_files
        refresh_uninstall_version
        say "$PRODUCT updated in $prefix"
        return
    fi
    install_program_files
    register_shell_extension
    write_uninstall_entry
    install_menu_provider
    install_desktop_entries
    install_mime_associations
    install_icons
    install_updater_units
    say "$PRODUCT installed in $prefix (restart Nautilus with nautilus -q to see its menu)"
}

main "$@"
