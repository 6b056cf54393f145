#!/usr/bin/env bash
# Compares the programs of two builds through pipes, byte for byte: for every
# program its --help and --version, the figure for a few row counts given as
# the operand and typed at the prompt, and a run with nothing on standard
# input; standard output, standard error and the exit status must agree.
# Then every program of the second build runs 50 times without arguments and
# must end each time by itself, not by a signal.
#
#   tools/compare-builds.sh BIN_DIR OTHER_BIN_DIR
#
# For one source built two ways (glibc and musl, g++ and clang): whatever
# differs is a fault of one of them.
set -euo pipefail

if (($# != 2)); then
    echo "usage: $0 BIN_DIR OTHER_BIN_DIR" >&2
    exit 2
fi
first=$(cd "$1" && pwd)
second=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

row_counts=(0 1 2 7 40 -3 300)
failures=0
runs=0

# Runs one case in both builds: the program's name, the text for standard
# input, then its arguments.
compare() {
    local program=$1 input=$2
    shift 2
    local build status
    for build in first second; do
        local dir=$first
        [[ $build == second ]] && dir=$second
        # The program's own status: a program that ends before its input is
        # written makes printf's fail (SIGPIPE), which pipefail would take.
        status=0
        (
            cd "$work"
            printf '%s' "$input" | "$dir/$program" "$@" >"$build.out" 2>"$build.err"
            exit "${PIPESTATUS[1]}"
        ) || status=$?
        echo "$status" >"$work/$build.status"
    done
    runs=$((runs + 1))
    local part
    for part in out err status; do
        if ! cmp -s "$work/first.$part" "$work/second.$part"; then
            echo "DIFFERENT $part: $program $* (input '${input//$'\n'/\\n}')" >&2
            failures=$((failures + 1))
            return
        fi
    done
}

mapfile -t programs < <(cd "$first" && ls)
for program in "${programs[@]}"; do
    [[ -x $second/$program ]] || {
        echo "MISSING: $second/$program" >&2
        failures=$((failures + 1))
        continue
    }
    compare "$program" "" --help
    compare "$program" "" --version
    compare "$program" "" --bogus
    compare "$program" ""
    for n in "${row_counts[@]}"; do
        compare "$program" "" "$n"
        compare "$program" "$n"$'\n'
    done
done

crashed=0
for program in "${programs[@]}"; do
    for ((i = 0; i < 50; ++i)); do
        status=0
        "$second/$program" </dev/null >/dev/null 2>&1 || status=$?
        if ((status >= 128)); then
            echo "CRASH: $second/$program without arguments ended by signal $((status - 128))" >&2
            crashed=$((crashed + 1))
        fi
    done
done

echo "compare-builds: $runs cases in ${#programs[@]} programs, $failures different;" \
    "$((50 * ${#programs[@]})) runs without arguments, $crashed crashed"
((failures == 0 && crashed == 0))
