#!/usr/bin/env bash
# Checks that every C++ source of the tree is laid out as .clang-format says; with --fix,
# lays them out so instead.  Usage: scripts/format.sh [--fix]
set -euo pipefail
cd "$(dirname "$0")/.."
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
else
    mapfile -t files < <(find bridge platform tools tests uploader -name '*.cpp' -o -name '*.h')
fi
if [ "${1:-}" = "--fix" ]; then
    clang-format -i "${files[@]}"
    exit 0
fi
if ! clang-format --dry-run --Werror "${files[@]}"; then
    echo "these files are off format; scripts/format.sh --fix lays them out" >&2
    exit 1
fi
echo "format: ${#files[@]} files checked"
