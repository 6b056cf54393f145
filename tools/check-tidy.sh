#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy over every C++ source in the
# repository and exits 1 when it reports anything.
#
#   tools/check-tidy.sh [BUILD_DIR]
#
# BUILD_DIR must hold a compile_commands.json that covers the sources. Without
# one, build-tidy/ is configured for the purpose (configured only, nothing is
# built), with the benchmarks included when bench/ has a build.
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

# The sources: every tracked .cpp but the cases that are meant not to compile.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t sources < <(git ls-files -- '*.cpp' ':!:tests/compile_fail/*')
else
    mapfile -t sources < <(find frame figures tests bench -name '*.cpp' \
        -not -path 'tests/compile_fail/*' 2>/dev/null | sort)
fi
checked=()
for source in "${sources[@]}"; do
    if grep -qF "\"$root/$source\"" "$database"; then
        checked+=("$source")
    else
        echo "check-tidy: not in the compile database, not checked: $source" >&2
    fi
done
if ((${#checked[@]} == 0)); then
    echo "check-tidy: nothing to check" >&2
    exit 1
fi

# One clang-tidy per source, as many at a time as there are cores, each into
# its own log; the project's headers are checked through the sources that
# include them.
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
printf '%s\n' "${checked[@]}" |
    xargs -P "$(nproc)" -I{} sh -c '
        log="$3/$(echo "$2" | tr / _).log"
        "$0" -p "$1" --quiet "$2" >"$log" 2>&1 || echo "check-tidy: findings in $2" >>"$log"
    ' "$clang_tidy" "$build" {} "$logs"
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
echo "check-tidy: ${#checked[@]} sources clean"
