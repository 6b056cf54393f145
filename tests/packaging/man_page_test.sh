#!/usr/bin/env bash
# The manual pages: figures(6) and the short page the build writes for each
# figure program render without a single warning; each short page's NAME line
# (what mandb puts in the whatis index) is its program's summary as the
# figures program lists it, and there is one for every figure program;
# figures(6) has the sections of the command line, and its table quotes each
# program's prompt as the program writes it and says what the figure is as
# the figures program lists it, in the same order.
#
#   man_page_test.sh MAN_PAGE MAN_DIR BIN_DIR PROGRAM...
#
# MAN_DIR holds the pages as the build writes them (<program>.6.gz).
source "$(dirname "$0")/common.sh"

page=$1
man_dir=$2
bin_dir=$3
shift 3
programs=("$@")

"$bin_dir/figures" >"$work/list" || fail "figures failed"

# 1. groff with every warning on says nothing, of any page.
warnings=$(groff -t -man -Tutf8 -ww -z "$page" 2>&1) || fail "groff failed"
if [[ -n $warnings ]]; then
    fail "groff warns about figures(6):"
    echo "$warnings" >&2
fi
for program in "${programs[@]}"; do
    [[ $program != figures ]] || continue
    short=$man_dir/$program.6.gz
    if [[ ! -f $short ]]; then
        fail "$program: no manual page $short"
        continue
    fi
    warnings=$(gzip -dc "$short" | groff -man -Tutf8 -ww -z 2>&1) || fail "groff failed on $short"
    if [[ -n $warnings ]]; then
        fail "groff warns about $short:"
        echo "$warnings" >&2
    fi
done

# 2. Each short page's whatis line, as man-db reads it from the NAME section,
#    is "<program> - <summary>", the summary as figures lists it; and no page
#    is there for a program that does not exist.
for program in "${programs[@]}"; do
    [[ $program != figures && -f $man_dir/$program.6.gz ]] || continue
    summary=$(sed -En "s/^$program +//p" "$work/list")
    whatis=$(lexgrog "$man_dir/$program.6.gz" | sed -E 's/^[^:]*: "(.*)"$/\1/')
    [[ -n $summary && $whatis == "$program - $summary" ]] ||
        fail "$program: its page's whatis line is [$whatis], figures lists [$summary]"
done
pages=$(find "$man_dir" -mindepth 1 -maxdepth 1 -name '*.6.gz' -printf '%P\n' | sed 's/\.6\.gz$//' | sort)
expected=$(printf '%s\n' "${programs[@]}" | sort)
if [[ $pages != "$expected" ]]; then
    fail "the build's pages are not one per program (< pages, > programs):"
    diff <(echo "$pages") <(echo "$expected") >&2 || true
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

finish "the manual pages render cleanly; every program has its own whatis line; figures(6) lists all ${#programs[@]} programs, their prompts and summaries"
