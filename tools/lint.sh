#!/usr/bin/env bash
# Checks the sources' layout: every C++ file as .clang-format lays it out, and the
# include graph without circles or a layer reaching up (tools/include_graph.py).
# With "--format-only", checks the layout alone; with "--fix", rewrites the files
# clang-format would change instead of listing them.
set -euo pipefail
cd "$(dirname "$0")/.."

formatter=$(command -v clang-format-14 || command -v clang-format || true)
if [[ -z $formatter ]]; then
    echo "clang-format is missing (Debian package clang-format)" >&2
    exit 2
fi

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t sources < <(git ls-files -- '*.cpp' '*.h' | while read -r file; do [[ -f $file ]] && echo "$file"; done)
else  # an unpacked source tree
    mapfile -t sources < <(find . -path ./build -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print | sed 's|^\./||' | sort)
fi
status=0
if [[ ${1:-} == --fix ]]; then
    "$formatter" --style=file -i "${sources[@]}"
else
    unformatted=()
    for source in "${sources[@]}"; do
        if ! "$formatter" --style=file --dry-run -Werror "$source" >/dev/null 2>&1; then
            unformatted+=("$source")
        fi
    done
    if ((${#unformatted[@]})); then
        echo "not laid out as .clang-format says (tools/dev.sh format mends them):"
        printf '  %s\n' "${unformatted[@]}"
        status=1
    fi
fi
if [[ ${1:-} != --format-only ]]; then python3 tools/include_graph.py || status=1; fi
exit $status
