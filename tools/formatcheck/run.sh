#!/usr/bin/env bash
# Fails when a tracked C++ file (*.cpp, *.h) differs from what clang-format makes of it under the
# repository's .clang-format, and names each such file with the first difference. It is the test
# SourcesAreFormatted, so `./pelk test` and every ctest run check it.
#
#   tools/formatcheck/run.sh [SOURCE_FOLDER]
#
# Exits 77 (the test is then skipped) outside a git checkout, where nothing says which files count.
set -euo pipefail
cd "${1:-$(dirname "$0")/../..}"
fail() {
    echo "formatcheck: $*" >&2
    exit 1
}

command -v clang-format >/dev/null || fail "clang-format is missing (./pelk installs it)"
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    echo "formatcheck: not a git checkout; nothing to check" >&2
    exit 77
fi

# Tracked files still present (a file deleted in the work tree is not checked).
files=()
while IFS= read -r -d '' file; do
    [ -f "$file" ] && files+=("$file")
done < <(git ls-files -z -- '*.cpp' '*.h')
[ ${#files[@]} -gt 0 ] || fail "no tracked C++ files"

clang-format --dry-run --Werror "${files[@]}" || fail "run clang-format -i on the files named above"
echo "formatcheck: ${#files[@]} files are as clang-format writes them"
