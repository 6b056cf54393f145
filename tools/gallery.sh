#!/usr/bin/env bash
# Writes the README's gallery: every figure as the screen shows it after the
# answer 4, drawn by the programs themselves.
#
#   tools/gallery.sh BIN_DIR [README]          rewrite the gallery section
#   tools/gallery.sh --check BIN_DIR [README]  exit 1 when it differs
#
# BIN_DIR holds the built programs (build/bin). The section lies between the
# lines "<!-- gallery start -->" and "<!-- gallery end -->" of the README.
#
# Each program runs through a pipe. The screen it would show is put back
# together from the bytes: the prompt (what the program writes before the
# read), the typed answer and its Enter, then the rest, wrapped at column 80
# as the console wraps it on a terminal.
set -euo pipefail
export LC_ALL=C

rows=4
tool=gallery
file_word=README
source "$(dirname "$0")/marked_section.sh"
repo=$(cd "$(dirname "$0")/.." && pwd)
section_arguments "$repo/README.md" "$@"

# The figure programs in the gallery's order: the catalogue's, as the
# figures program lists it (its name first on each line).
[[ -x $bin_dir/figures ]] || fail "no program $bin_dir/figures"
mapfile -t programs < <("$bin_dir/figures" | cut -d ' ' -f 1)
[[ ${#programs[@]} -gt 0 ]] || fail "$bin_dir/figures lists no program"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Lays out the bytes of file $1 as the 80-column screen shows them: a row
# wraps when a character lands in column 80, so a row of exactly 80
# characters followed by a line break leaves an empty line. Only printable
# ASCII is expected at this row count.
screen_lines() {
    local ends_with_newline=0
    if [[ -s $1 && $(tail -c 1 "$1" | od -An -tx1 | tr -d ' ') == 0a ]]; then
        ends_with_newline=1
    fi
    awk -v terminated="$ends_with_newline" '
        function lay_out(line, last) {
            if (line ~ /[^ -~]/) {
                print "gallery: a byte that is not printable ASCII" > "/dev/stderr"
                failed = 1
                exit 1
            }
            while (length(line) >= 80) {
                print substr(line, 1, 80)
                line = substr(line, 81)
            }
            # The rest of the row, or the empty line after a full one; an
            # unterminated last row that filled its line leaves nothing.
            if (!last || terminated || line != "") {
                print line
            }
        }
        NR > 1 { lay_out(previous, 0) }
        { previous = $0 }
        END {
            if (failed) exit 1
            if (NR > 0) lay_out(previous, 1)
        }
    ' "$1"
}

# One program's entry: the heading line and the screen in a code block.
entry() {
    local program=$1 path="$bin_dir/$1"
    [[ -x $path ]] || fail "no program $path"
    local status=0
    "$path" </dev/null >"$work/prompt" 2>/dev/null || status=$?
    if [[ $status -eq 0 ]]; then
        # It drew without reading: a program that asks nothing.
        cp "$work/prompt" "$work/screen"
        # shellcheck disable=SC2016 # Markdown's backquotes, not a command
        printf '`%s` asks nothing:\n\n' "$program"
    else
        printf '%s\n' "$rows" | "$path" >"$work/output" 2>"$work/errors" ||
            fail "$program failed: $(cat "$work/errors")"
        local prompt_size
        prompt_size=$(wc -c <"$work/prompt")
        head -c "$prompt_size" "$work/output" | cmp -s - "$work/prompt" ||
            fail "$program: the output does not begin with its prompt"
        {
            cat "$work/prompt"
            printf '%s\n' "$rows"
            tail -c "+$((prompt_size + 1))" "$work/output"
        } >"$work/screen"
        # shellcheck disable=SC2016 # Markdown's backquotes, not a command
        printf '`%s`, %s rows:\n\n' "$program" "$rows"
    fi
    echo '```'
    screen_lines "$work/screen"
    echo '```'
}

for program in "${programs[@]}"; do
    echo
    entry "$program"
done >"$work/section"
echo >>"$work/section"

update_section '<!-- gallery start -->' '<!-- gallery end -->' "$work/section" \
    "the README's gallery (${#programs[@]} figures)"
