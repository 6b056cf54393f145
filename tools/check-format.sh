#!/usr/bin/env bash
# Checks that no tracked file holds merge-conflict markers, that every C++
# source in the repository is formatted as .clang-format says, and every CMake
# file as .cmake-format.yaml says; prints what is wrong and exits 1 when one
# is not.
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

cmake_format=${CMAKE_FORMAT:-cmake-format}
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t cmake_files < <(git ls-files -- '*CMakeLists.txt' '*.cmake')
else
    mapfile -t cmake_files < <(find . -name CMakeLists.txt -o -name '*.cmake' -not -path './build*' | sort)
fi

if [[ ${1:-} == --fix ]]; then
    "$clang_format" -i "${sources[@]}"
    "$cmake_format" -i "${cmake_files[@]}"
    echo "check-format: formatted ${#sources[@]} sources and ${#cmake_files[@]} CMake files"
    exit 0
fi

status=0
# An unresolved merge leaves its conflict markers at the start of a line.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    if git grep -nI -E '^(<<<<<<<|>>>>>>>)( |$)' -- . ':!tools/check-format.sh' >&2; then
        echo "check-format: the files above hold merge-conflict markers" >&2
        status=1
    fi
fi
for file in "${cmake_files[@]}"; do
    if ! "$cmake_format" --check "$file" >/dev/null 2>&1; then
        echo "check-format: $file differs from .cmake-format.yaml:" >&2
        "$cmake_format" "$file" | diff -u "$file" - >&2 || true
        status=1
    fi
done

if ! "$clang_format" --dry-run --Werror "${sources[@]}"; then
    echo "check-format: sources differ from .clang-format" >&2
    status=1
fi
if ((status != 0)); then
    echo "check-format: tools/check-format.sh --fix formats them" >&2
    exit 1
fi
echo "check-format: ${#sources[@]} sources and ${#cmake_files[@]} CMake files formatted as" \
    ".clang-format and .cmake-format.yaml say"
