#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy over every C++ source in the
# repository and exits 1 when it reports anything.
#
#   tools/check-tidy.sh [BUILD_DIR]
#
# BUILD_DIR must hold a compile_commands.json that covers the sources. Without
# one, build-tidy/ is configured for the purpose (configured only, nothing is
# built), with the benchmarks included when bench/ has a build.
#
# The Windows sources are checked too where mingw-w64's compiler is installed:
# build-tidy-windows/ is configured with the Windows toolchain (its tests'
# parts with them when wine is there), and tests/wine, the host side of
# those tests, as a project of its own in build-tidy-windows/host/. So are the
# web page's, where clang and the WASI libraries are (cmake/wasi-clang.cmake):
# build-tidy-web/ is configured with that toolchain.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

clang_tidy=${CLANG_TIDY:-clang-tidy}
build=${1:-}
if [[ -z $build ]]; then
    build=$root/build-tidy
    options=(-DCMAKE_EXPORT_COMPILE_COMMANDS=ON)
    if [[ -f bench/CMakeLists.txt ]]; then
        options+=(-DFIGURES_BENCHMARKS=ON)
    fi
    cmake -S . -B "$build" -G Ninja "${options[@]}" >/dev/null
fi
database=$build/compile_commands.json
if [[ ! -f $database ]]; then
    echo "check-tidy: no $database" >&2
    exit 1
fi

# The Windows build's database, and the flags that make clang read its
# sources as the cross compiler does: its target, and its C++ library's
# headers (clang finds the target's C headers itself; the cross compiler's
# own intrinsics headers are GCC's, which clang cannot read).
windows_build=$root/build-tidy-windows
windows_database=
windows_flags=()
mingw=x86_64-w64-mingw32-g++-posix
if command -v "$mingw" >/dev/null; then
    testing=OFF
    if command -v wine >/dev/null || command -v wine64 >/dev/null; then
        testing=ON
    fi
    cmake -S . -B "$windows_build" -G Ninja --toolchain cmake/mingw-w64-x86_64.cmake \
        -DBUILD_TESTING=$testing >/dev/null
    cmake -S tests/wine -B "$windows_build/host" -G Ninja -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
        -DFIGURES_SOURCE_DIR="$root" -DFIGURES_CATALOGUE_DIR="$windows_build/catalogue" \
        -DFIGURES_TESTED_BIN_DIR="$windows_build/bin" >/dev/null
    windows_database=$windows_build/compile_commands.json
    windows_flags=(--extra-arg=--target=x86_64-w64-mingw32)
    while read -r directory; do
        windows_flags+=("--extra-arg-before=-isystem$directory")
    done < <(echo | "$mingw" -x c++ -E -v - 2>&1 |
        sed -n '/^#include <...> search starts here:/,/^End of search list/s|^ \(/.*/include/c++.*\)|\1|p')
fi

# The web build's database: its compiler's own command lines, target and all.
web_build=$root/build-tidy-web
# Without that toolchain the configure fails, and frame/platform/web/ is reported
# below as not checked.
web_database=
if cmake -S . -B "$web_build" -G Ninja --toolchain cmake/wasi-clang.cmake \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DBUILD_TESTING=OFF >/dev/null 2>&1; then
    web_database=$web_build/compile_commands.json
fi

# The sources: every tracked .cpp but the cases that are meant not to compile
# and the step copy's fixture, which its test parses and no build compiles.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t sources < <(git ls-files -- '*.cpp' ':!:tests/compile_fail/*' ':!:tests/step_copy/*')
else
    mapfile -t sources < <(find frame figures tests bench -name '*.cpp' \
        -not -path 'tests/compile_fail/*' -not -path 'tests/step_copy/*' 2>/dev/null | sort)
fi
checked=()
checked_windows=()
checked_host=()
checked_web=()
in_database() {
    [[ -n $2 && -f $2 ]] && grep -qF "\"$root/$1\"" "$2"
}
for source in "${sources[@]}"; do
    if in_database "$source" "$database"; then
        checked+=("$source")
    elif in_database "$source" "$windows_database"; then
        checked_windows+=("$source")
    elif in_database "$source" "$windows_build/host/compile_commands.json"; then
        checked_host+=("$source")
    elif in_database "$source" "$web_database"; then
        checked_web+=("$source")
    else
        echo "check-tidy: not in the compile database, not checked: $source" >&2
    fi
done
total=$((${#checked[@]} + ${#checked_windows[@]} + ${#checked_host[@]} + ${#checked_web[@]}))
if ((total == 0)); then
    echo "check-tidy: nothing to check" >&2
    exit 1
fi

# One clang-tidy per source, as many at a time as there are cores, each into
# its own log; the project's headers are checked through the sources that
# include them.
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
# tidy BUILD_DIR [FLAG...]: the sources on standard input, with that database.
tidy() {
    # shellcheck disable=SC2016 # sh -c's script, expanded by that sh
    xargs -P "$(nproc)" -I{} sh -c '
        database=$1 source=$2 log="$3/$(echo "$2" | tr / _).log"
        shift 3
        "$0" -p "$database" --quiet "$@" "$source" >"$log" 2>&1 ||
            echo "check-tidy: findings in $source" >>"$log"
    ' "$clang_tidy" "$1" {} "$logs" "${@:2}"
}
if ((${#checked[@]} > 0)); then
    printf '%s\n' "${checked[@]}" | tidy "$build"
fi
if ((${#checked_windows[@]} > 0)); then
    printf '%s\n' "${checked_windows[@]}" | tidy "$windows_build" "${windows_flags[@]}"
fi
if ((${#checked_host[@]} > 0)); then
    printf '%s\n' "${checked_host[@]}" | tidy "$windows_build/host"
fi
if ((${#checked_web[@]} > 0)); then
    printf '%s\n' "${checked_web[@]}" | tidy "$web_build"
fi
if grep -qE '(warning|error):|^check-tidy:' "$logs"/*.log; then
    # Each finding once, with its source lines and notes, even when a header
    # shows it to several sources.
    cat "$logs"/*.log | grep -vE '^[0-9]+ warnings? generated\.$' |
        awk '/^\/.*: (warning|error):/ { skip = seen[$0]++ > 0 }
             /^check-tidy:/ { skip = 0 }
             !skip { print }'
    echo "check-tidy: clang-tidy found the problems above" >&2
    exit 1
fi
echo "check-tidy: $total sources clean (${#checked_windows[@]} of them for Windows," \
    "${#checked_host[@]} of its tests' host side, ${#checked_web[@]} for the web page)"
