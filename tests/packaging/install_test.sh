#!/usr/bin/env bash
# cmake --install into a fresh prefix: the programs land in bin/ (unless the
# build was configured otherwise), the manual page in share/man/man6, and
# "man <program>" finds and renders that page for every program's name; the
# license goes to share/doc/text-figures. A stripped install (--strip) also
# drops the .comment and .note sections.
#
#   install_test.sh BUILD_DIR PROGRAM...    (CMAKE names cmake, if not on PATH)
source "$(dirname "$0")/common.sh"

build=$1
shift
programs=("$@")

prefix=$work/prefix
"${CMAKE:-cmake}" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || {
    cat "$work/install.log" >&2
    echo "FAIL: cmake --install failed" >&2
    exit 1
}

# bin/ holds exactly the programs, each one executable.
installed=$(cd "$prefix/bin" && ls | sort)
expected=$(printf '%s\n' "${programs[@]}" | sort)
if [[ $installed != "$expected" ]]; then
    fail "bin/ holds other files than the programs (< installed, > programs):"
    diff <(echo "$installed") <(echo "$expected") >&2 || true
fi
for program in "${programs[@]}"; do
    [[ -x $prefix/bin/$program ]] || fail "$program is not executable"
done

# Every program's name, and the page's own, leads man to the one page.
man_dir=$prefix/share/man
page=$man_dir/man6/figures.6.gz
[[ -f $page ]] || fail "no manual page at $page"
for name in figures "${programs[@]}"; do
    found=$(MANPATH=$man_dir man -w "$name" 2>&1) || {
        fail "man -w $name: $found"
        continue
    }
    if [[ $found != "$man_dir/man6/"* || $(readlink -f "$found") != "$(readlink -f "$page")" ]]; then
        fail "man -w $name gives $found, not the installed page"
    fi
done

# And man renders it under a program's name, the table row included.
shown=$(MANPATH=$man_dir MANWIDTH=80 man -P cat number_rhombus 2>&1) || fail "man number_rhombus failed"
grep -q '^FIGURES(6)' <<<"$shown" || fail "man number_rhombus shows no FIGURES(6) page"
grep -Eq '^ +number_rhombus +"Rows :- "$' <<<"$shown" || fail "man number_rhombus lacks its table row"

[[ -f $prefix/share/doc/text-figures/copyright ]] || fail "no share/doc/text-figures/copyright"

# --strip, into another prefix: no symbols, no .comment, no .note.
stripped=$work/stripped
"${CMAKE:-cmake}" --install "$build" --prefix "$stripped" --strip >"$work/strip.log" 2>&1 || {
    cat "$work/strip.log" >&2
    fail "cmake --install --strip failed"
}
for program in "${programs[@]}"; do
    if readelf -S -W "$stripped/bin/$program" 2>&1 | grep -Eq ' \.(comment|note|symtab) |Error'; then
        fail "$program, installed with --strip, keeps a .comment, .note or .symtab section"
    fi
done

finish "installed ${#programs[@]} programs; man finds the page under every name"
