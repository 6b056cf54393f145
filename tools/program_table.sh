#!/usr/bin/env bash
# Writes the rows of the PROGRAMS table of the manual page figures(6): every
# figure program in the catalogue's order, its prompt as the program writes
# it and what its figure is, as the figures program lists them.
#
#   tools/program_table.sh BIN_DIR [MAN_PAGE]          rewrite the rows
#   tools/program_table.sh --check BIN_DIR [MAN_PAGE]  exit 1 when they differ
#
# BIN_DIR holds the built programs (build/bin); MAN_PAGE is docs/figures.6
# unless given. The rows lie between the lines '.\" program table start' and
# '.\" program table end' of the page.
set -euo pipefail
export LC_ALL=C

start_marker='.\" program table start'
end_marker='.\" program table end'

usage() {
    echo "usage: $0 [--check] BIN_DIR [MAN_PAGE]" >&2
    exit 2
}

check=false
if [[ ${1:-} == --check ]]; then
    check=true
    shift
fi
[[ $# -ge 1 && $# -le 2 ]] || usage
bin_dir=$1
repo=$(cd "$(dirname "$0")/.." && pwd)
page=${2:-$repo/docs/figures.6}

fail() {
    echo "program_table: $*" >&2
    exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Text for roff: a backslash prints as \e, a hyphen is \- (as everywhere in
# figures(6)), a line break in a prompt shows as \en, and a line that would
# start with a control character is guarded.
roff() {
    sed -z 's/\\/\\e/g; s/-/\\-/g; s/\n/\\en/g' | sed "s/^[.']/\\\\\\&&/"
}

[[ -x $bin_dir/figures ]] || fail "no program $bin_dir/figures"
"$bin_dir/figures" >"$work/list" || fail "$bin_dir/figures failed"
[[ -s $work/list ]] || fail "$bin_dir/figures lists no program"

# A program's prompt is what it writes with no input before it gives up
# (status 1); one that asks nothing draws and ends with status 0.
while read -r program summary; do
    path=$bin_dir/$program
    [[ -x $path ]] || fail "no program $path"
    status=0
    "$path" </dev/null >"$work/prompt" 2>/dev/null || status=$?
    if [[ $status -eq 0 ]]; then
        prompt='(none)'
    else
        prompt="\"$(roff <"$work/prompt")\""
    fi
    printf '%s@%s\n@T{\n%s\nT}\n' "$program" "$prompt" "$(printf '%s' "$summary" | roff)"
done <"$work/list" >"$work/rows"

[[ -f $page ]] || fail "no manual page at $page"
[[ $(grep -cxF "$start_marker" "$page") -eq 1 && $(grep -cxF "$end_marker" "$page") -eq 1 ]] ||
    fail "$page needs one line '$start_marker' and one line '$end_marker'"

# The markers reach awk through the environment: -v would take their
# backslashes as escapes.
start="$start_marker" end="$end_marker" rows="$work/rows" awk '
    $0 == ENVIRON["start"] {
        print
        while ((getline line < ENVIRON["rows"]) > 0) print line
        skipping = 1
        next
    }
    $0 == ENVIRON["end"] { skipping = 0 }
    !skipping { print }
' "$page" >"$work/page"

count=$(wc -l <"$work/list")
if $check; then
    if ! diff -u --label "$page" --label "table from the programs" "$page" "$work/page"; then
        echo "program_table: the manual page's table differs from the programs;" \
            "run tools/program_table.sh $bin_dir" >&2
        exit 1
    fi
    echo "program_table: the manual page's table matches the programs ($count programs)"
else
    cp "$work/page" "$page"
    echo "program_table: wrote $count programs into $page"
fi
