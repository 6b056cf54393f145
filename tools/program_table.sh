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

tool=program_table
file_word=MAN_PAGE
source "$(dirname "$0")/marked_section.sh"
repo=$(cd "$(dirname "$0")/.." && pwd)
section_arguments "$repo/docs/figures.6" "$@"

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

update_section '.\" program table start' '.\" program table end' "$work/rows" \
    "the manual page's table of programs ($(wc -l <"$work/list") programs)"
