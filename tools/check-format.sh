#!/usr/bin/env bash
# Checks that every C++ source in the repository is formatted as .clang-format
# says; prints what would change and exits 1 when one is not.
#
#   tools/check-format.sh         check
#   tools/check-format.sh --fix   reformat the sources in place
set -euo pipefail
cd "$(dirname "$0")/.."

clang_format=${CLANG_FORMAT:-clang-format}
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t sources < <(git ls-files -- '*.cpp' '*.hpp' '*.h' '*.cc')
else
    mapfile -t sources < <(find frame figures tests bench tools -name '*.[ch]pp' 2>/dev/null | sort)
fi
if ((${#sources[@]} == 0)); then
    echo "check-format: no sources found" >&2
    exit 1
fi

if [[ ${1:-} == --fix ]]; then
    "$clang_format" -i "${sources[@]}"
    echo "check-format: formatted ${#sources[@]} sources"
    exit 0
fi

if ! "$clang_format" --dry-run --Werror "${sources[@]}"; then
    echo "check-format: sources differ from .clang-format; tools/check-format.sh --fix formats them" >&2
    exit 1
fi
echo "check-format: ${#sources[@]} sources formatted as .clang-format says"
