#!/usr/bin/env bash
# cmake --install into a fresh prefix: the programs land in bin/ (unless the
# build was configured otherwise), the manual pages in share/man/man6, where
# "man <program>" finds the program's own page and the manual index, which
# the install brings up to date, its own whatis line; the license and the
# README go to share/doc/text-figures. A stripped install (--strip) also
# drops the .comment and .note sections. The uninstall target then removes
# all of it, for a table of prefixes: a new one, and one that holds a
# manual tree of other pages, whose index stays and forgets the programs.
#
#   install_test.sh SOURCE_DIR BUILD_DIR PROGRAM...
#                                           (CMAKE names cmake, if not on PATH)
source "$(dirname "$0")/common.sh"

source_dir=$1
build=$2
shift 2
programs=("$@")

prefix=$work/prefix
"${CMAKE:-cmake}" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || {
    cat "$work/install.log" >&2
    echo "FAIL: cmake --install failed" >&2
    exit 1
}

# bin/ holds exactly the programs, each one executable.
installed=$(find "$prefix/bin" -mindepth 1 -maxdepth 1 -printf '%P\n' | sort)
expected=$(printf '%s\n' "${programs[@]}" | sort)
if [[ $installed != "$expected" ]]; then
    fail "bin/ holds other files than the programs (< installed, > programs):"
    diff <(echo "$installed") <(echo "$expected") >&2 || true
fi
for program in "${programs[@]}"; do
    [[ -x $prefix/bin/$program ]] || fail "$program is not executable"
done

# Every program's name leads man to the program's own page, and mandb's
# index gives each its own whatis line: its summary, as figures lists it.
man_dir=$prefix/share/man
page=$man_dir/man6/figures.6.gz
[[ -f $page ]] || fail "no manual page at $page"
"$prefix/bin/figures" >"$work/list" || fail "the installed figures failed"
[[ -f $man_dir/index.db ]] || fail "the install made no manual index in $man_dir"
for name in "${programs[@]}"; do
    found=$(MANPATH=$man_dir man -w "$name" 2>&1) || {
        fail "man -w $name: $found"
        continue
    }
    [[ $found == "$man_dir/man6/$name.6.gz" ]] || fail "man -w $name gives $found, not its own page"
    [[ $name != figures ]] || continue
    summary=$(sed -En "s/^$name +//p" "$work/list")
    whatis=$(MANPATH=$man_dir whatis --long "$name" 2>&1) || whatis=
    [[ -n $summary && $whatis =~ ^$name\ \(6\)\ +-\ (.*)$ && ${BASH_REMATCH[1]} == "$summary" ]] ||
        fail "whatis $name says [$whatis]; figures lists [$summary]"
done
# apropos finds a program by a word of its summary.
MANPATH=$man_dir apropos --long hourglass | grep -q '^number_hourglass (6) ' ||
    fail "apropos hourglass does not find number_hourglass"

# man renders figures(6), the table row included, and a program's page,
# which points to it.
shown=$(MANPATH=$man_dir MANWIDTH=80 man -P cat figures 2>&1) || fail "man figures failed"
grep -q '^FIGURES(6)' <<<"$shown" || fail "man figures shows no FIGURES(6) page"
grep -Eq '^ +number_rhombus +"Rows :- "$' <<<"$shown" || fail "man figures lacks number_rhombus's table row"
shown=$(MANPATH=$man_dir MANWIDTH=80 man -P cat number_rhombus 2>&1) || fail "man number_rhombus failed"
grep -q '^NUMBER_RHOMBUS(6)' <<<"$shown" || fail "man number_rhombus shows no NUMBER_RHOMBUS(6) page"
grep -q 'figures(6)' <<<"$shown" || fail "man number_rhombus does not point to figures(6)"

doc=$prefix/share/doc/text-figures
[[ -f $doc/copyright ]] || fail "no share/doc/text-figures/copyright"
# The README, gallery and all.
if [[ ! -f $doc/README.md.gz ]]; then
    fail "no share/doc/text-figures/README.md.gz"
elif ! gzip -dc "$doc/README.md.gz" | cmp -s - "$source_dir/README.md"; then
    fail "share/doc/text-figures/README.md.gz is not the README"
fi

# The uninstall target, for each kind of prefix: what the install made goes,
# what was there before stays. In a manual tree of its own the index goes
# too; beside another page it stays, and knows only that page.
uninstall() {
    "${CMAKE:-cmake}" --build "$build" --target uninstall >"$work/uninstall.log" 2>&1 || {
        cat "$work/uninstall.log" >&2
        fail "the uninstall target failed"
    }
}
uninstall
[[ ! -e $prefix ]] || fail "uninstall left in the new prefix: $(find "$prefix" | head)"
[[ ! -e $build/install_manifest.txt ]] || fail "uninstall kept install_manifest.txt"

kept=$work/kept
mkdir -p "$kept/bin" "$kept/share/man/man1"
printf '.TH OTHER 1\n.SH NAME\nother \\- a page installed by something else\n' |
    gzip -9n >"$kept/share/man/man1/other.1.gz"
mandb --quiet "$kept/share/man"
(cd "$kept" && find . | sort) >"$work/kept.before"
"${CMAKE:-cmake}" --install "$build" --prefix "$kept" >"$work/install.log" 2>&1 ||
    fail "cmake --install into a prefix with other pages failed"
MANPATH=$kept/share/man whatis number_rhombus >/dev/null 2>&1 ||
    fail "whatis does not know number_rhombus beside another page"
uninstall
(cd "$kept" && find . | sort) | diff "$work/kept.before" - >&2 ||
    fail "uninstall from a prefix with other pages did not leave it as it was (< before, > after)"
if MANPATH=$kept/share/man whatis number_rhombus >/dev/null 2>&1; then
    fail "whatis still knows number_rhombus after the uninstall"
fi
MANPATH=$kept/share/man whatis other >/dev/null 2>&1 ||
    fail "whatis no longer knows the other page after the uninstall"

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
