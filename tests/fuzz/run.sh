#!/usr/bin/env bash
# Fuzzes the row-count read for a bounded time: tests/fuzz/run.sh [SECONDS]
# (60 by default).
#
# Builds row_count_fuzz.cpp with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer (clang++), starts it from a copy of the seed
# corpus in tests/fuzz/corpus, and stops after SECONDS. An input that makes
# the reader crash or disagree with the model is copied into tests/fuzz/corpus
# as crash-<hash>, to be committed as a regression case, and the script fails.
set -euo pipefail

seconds=${1:-60}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
compiler=${CLANGXX:-clang++}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$compiler" -std=c++20 -O1 -g -fno-omit-frame-pointer \
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
    -I"$root" -I"$root/tests" \
    "$here/row_count_fuzz.cpp" "$root/frame/input/input.cpp" "$root/frame/platform/posix/descriptors.cpp" \
    "$root/frame/text/decimal.cpp" "$root/frame/consoles/write_error.cpp" "$root/tests/support/system.cpp" -o "$work/row_count_fuzz"

mkdir "$work/corpus" "$work/found"
cp "$here"/corpus/* "$work/corpus/"

status=0
"$work/row_count_fuzz" "$work/corpus" \
    -max_total_time="$seconds" -timeout=10 -max_len=4096 \
    -dict="$here/row_count.dict" -artifact_prefix="$work/found/" \
    -print_final_stats=1 >"$work/log" 2>&1 || status=$?

grep -E '^(stat::|Done |INFO: Seed|.*(ERROR|SUMMARY|model says))' "$work/log" || true

shopt -s nullglob
found=("$work"/found/*)
if ((${#found[@]} > 0 || status != 0)); then
    tail -n 40 "$work/log"
    for input in "${found[@]}"; do
        name="crash-$(sha1sum "$input" | cut -c1-16)"
        cp "$input" "$here/corpus/$name"
        echo "kept the failing input as tests/fuzz/corpus/$name"
    done
    echo "fuzzing the row-count read failed (status $status)"
    exit 1
fi
echo "fuzzing the row-count read: no failure in $seconds s"
