#!/usr/bin/env bash
# The manual page: it renders without a single warning, its NAME line lists
# exactly the programs there are (so that every name finds the page), it has
# the sections of the command line, and its table quotes each program's
# prompt as the program writes it and says what the figure is as the figures
# program lists it, in the same order.
#
#   man_page_test.sh MAN_PAGE BIN_DIR PROGRAM...
source "$(dirname "$0")/common.sh"

page=$1
bin_dir=$2
shift 2
programs=("$@")

# 1. groff with every warning on says nothing.
warnings=$(groff -t -man -Tutf8 -ww -z "$page" 2>&1) || fail "groff failed"
if [[ -n $warnings ]]; then
    fail "groff warns:"
    echo "$warnings" >&2
fi

# 2. The NAME section names every program and nothing else.
named=$(awk '/^\.SH NAME/ { on = 1; next } /^\.SH/ { on = 0 } on' "$page" |
    tr '\n' ' ' | sed 's/ *\\-.*//' | tr ',' '\n' | tr -d ' ' | sed '/^$/d' | sort)
expected=$(printf '%s\n' "${programs[@]}" | sort)
if [[ $named != "$expected" ]]; then
    fail "NAME lists other programs than the build has (< page, > build):"
    diff <(echo "$named") <(echo "$expected") >&2 || true
fi

# 3. The sections that tell the command line.
for section in SYNOPSIS OPTIONS 'EXIT STATUS' 'SEE ALSO'; do
    grep -qx "\.SH $section" "$page" || fail "no section $section"
done

# 4. Each program's table row shows its prompt, taken from the program itself:
#    with no input it writes its prompt and nothing else (exit status 1), or
#    it asks nothing and draws (exit status 0), which the table says as (none).
#    Rendered in ASCII on wide lines, a row reads: name, spaces, "prompt".
#    The line below it is the program's summary, as the figures program (the
#    list of the others, which has no row) lists it.
#    Only the PROGRAMS section is searched.
rendered=$(groff -t -man -Tascii -rcR=1 -rLL=200n -P-c -P-b -P-u "$page" 2>/dev/null |
    awk '/^[A-Z]/ { on = $0 == "PROGRAMS" } on')
"$bin_dir/figures" >"$work/list" || fail "figures failed"
for program in "${programs[@]}"; do
    [[ $program != figures ]] || continue
    status=0
    "$bin_dir/$program" </dev/null >"$work/prompt" 2>/dev/null || status=$?
    if [[ $status -eq 0 ]]; then
        want='(none)'
    else
        # A line break in a prompt is quoted as \n.
        want="\"$(sed -z 's/\n/\\n/g' "$work/prompt")\""
    fi
    row=$(grep -E "^ *$program +[(\"]" <<<"$rendered" || true)
    if [[ -z $row ]]; then
        fail "$program: no row in the table"
        continue
    fi
    cell=$(sed -E "s/^ *$program +//; s/ +\$//" <<<"$row")
    if [[ $cell != "$want" ]]; then
        fail "$program: the table says [$cell], the program writes [$want]"
    fi
    described=$(grep -A1 -E "^ *$program +[(\"]" <<<"$rendered" | sed -n '2{s/^ *//; s/ *$//; p}')
    summary=$(sed -En "s/^$program +//p" "$work/list")
    if [[ -z $summary || $described != "$summary" ]]; then
        fail "$program: the table says [$described], figures lists [$summary]"
    fi
done

# 5. The table's programs in the order figures lists them.
table_order=$(sed -En 's/^ +([a-z0-9_]+) +[("].*/\1/p' <<<"$rendered")
list_order=$(cut -d ' ' -f 1 "$work/list")
if [[ $table_order != "$list_order" ]]; then
    fail "the table's order differs from the list of figures (< table, > figures):"
    diff <(echo "$table_order") <(echo "$list_order") >&2 || true
fi

finish "the manual page renders cleanly and lists all ${#programs[@]} programs, their prompts and summaries"
