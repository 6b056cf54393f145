# shellcheck shell=bash
# Sourced, not run, by the tools that keep a section of a tracked file in
# step with what the built programs write: tools/gallery.sh (the README's
# gallery) and tools/program_table.sh (the manual page's table of programs).
# The section lies between two marker lines, which stay where they are;
# everything between them is written anew, or compared.
#
# The tool sets `tool` (its name in messages) and `file_word` (its second
# operand's name in the usage line) before it sources this file, and `work`,
# a scratch directory it removes on exit, before it updates a section.

fail() {
    # shellcheck disable=SC2154 # set by the tool that sources this file
    echo "$tool: $*" >&2
    exit 1
}

# section_arguments DEFAULT_FILE ARGUMENT...
# Takes the tool's command line, [--check] BIN_DIR [FILE], into `check` (true
# or false), `bin_dir` and `file` (DEFAULT_FILE when not given); a wrong one
# gets the usage line and status 2.
section_arguments() {
    local default_file=$1
    shift
    check=false
    if [[ ${1:-} == --check ]]; then
        check=true
        shift
    fi
    if [[ $# -lt 1 || $# -gt 2 ]]; then
        # shellcheck disable=SC2154 # set by the tool that sources this file
        echo "usage: tools/$tool.sh [--check] BIN_DIR [$file_word]" >&2
        exit 2
    fi
    bin_dir=$1
    file=${2:-$default_file}
}

# update_section START_MARKER END_MARKER BODY_FILE WHAT
# Puts BODY_FILE between the marker lines of `file`; with --check, leaves the
# file alone and exits 1, with the difference, when that would change it.
# WHAT names the section in messages ("the README's gallery").
update_section() {
    local start=$1 end=$2 body=$3 what=$4
    [[ -f $file ]] || fail "no file $file"
    [[ $(grep -cxF "$start" "$file") -eq 1 && $(grep -cxF "$end" "$file") -eq 1 ]] ||
        fail "$file needs one line '$start' and one line '$end'"
    # shellcheck disable=SC2154 # set by the tool that sources this file
    local updated=$work/updated-section
    # The markers reach awk through the environment: -v would take their
    # backslashes as escapes.
    start="$start" end="$end" body="$body" awk '
        $0 == ENVIRON["start"] {
            print
            while ((getline line < ENVIRON["body"]) > 0) print line
            skipping = 1
            next
        }
        $0 == ENVIRON["end"] { skipping = 0 }
        !skipping { print }
    ' "$file" >"$updated"
    if $check; then
        if ! diff -u --label "$file" --label "$what from the programs" "$file" "$updated"; then
            rm -f "$updated"
            echo "$tool: $what differs from what the programs write;" \
                "run tools/$tool.sh $bin_dir" >&2
            exit 1
        fi
        echo "$tool: $what matches the programs"
    else
        cp "$updated" "$file"
        echo "$tool: wrote $what into $file"
    fi
    rm -f "$updated"
}
