#!/usr/bin/env bash
# The Debian package, made as a user makes it (cmake --workflow --preset
# package) from two copies of the source tree in two different directories,
# with SOURCE_DATE_EPOCH set: the two packages are byte for byte the same;
# the programs are in /usr/games, hardened and stripped as Debian's own tools
# do it; the copyright file is the project's license in Debian's
# machine-readable format; the changelog is Debian's, compressed with
# gzip -9n and dated SOURCE_DATE_EPOCH; the control fields are right, Depends
# is what dpkg-shlibdeps computes, and a program from the package draws its
# figure through a pipe; every program has its own manual page, the README
# is in the doc directory, and lintian gives no error and no warning. No
# program carries or loads a C++ runtime, and the package's Installed-Size is
# at most 1500 KiB.
#
#   deb_test.sh SOURCE_DIR VERSION PROGRAM...   (CMAKE names cmake, if not on PATH)
source "$(dirname "$0")/common.sh"

source_dir=$1
version=$2
shift 2
programs=("$@")

# The date the caller gives (CI: the last commit's), else a fixed one.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-1700000000}
arch=$(dpkg --print-architecture)
deb_name=text-figures_${version}-1_${arch}.deb

# Copies the source tree (not its build trees) to $1 and makes the package
# there; prints the path of the package.
make_package() {
    local tree=$1
    mkdir -p "$tree"
    tar -C "$source_dir" --anchored --exclude='./build*' --exclude=./.git -cf - . | tar -C "$tree" -xf -
    (cd "$tree" && "${CMAKE:-cmake}" --workflow --preset package) >"$tree.log" 2>&1 || {
        tail -n 40 "$tree.log" >&2
        echo "FAIL: cmake --workflow --preset package failed in $tree" >&2
        exit 1
    }
    if [[ ! -f $tree/build-package/$deb_name ]]; then
        echo "FAIL: no $deb_name; the package build made:" >&2
        ls "$tree/build-package" >&2
        exit 1
    fi
    echo "$tree/build-package/$deb_name"
}

# 1. Two builds, two directories (of different names and depths), one result;
#    the second also with another umask, time zone and locale.
deb=$(make_package "$work/first/text-figures")
second=$(umask 077 && TZ=XYZ-14 LC_ALL=C make_package "$work/second-build/tree/src")
if ! cmp -s "$deb" "$second"; then
    fail "two builds of the same sources give different packages:"
    diff <(ar tv "$deb") <(ar tv "$second") >&2 || true
    for member in control.tar.gz data.tar.gz; do
        mkdir -p "$work/diff/1" "$work/diff/2"
        (cd "$work/diff/1" && ar x "$deb" "$member")
        (cd "$work/diff/2" && ar x "$second" "$member")
        cmp -s "$work/diff/1/$member" "$work/diff/2/$member" || echo "  $member differs" >&2
    done
    diff <(dpkg-deb -c "$deb") <(dpkg-deb -c "$second") >&2 || true
    diff <(dpkg-deb -I "$deb" md5sums) <(dpkg-deb -I "$second" md5sums) >&2 || true
fi

# 2. Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == text-figures ]] || fail "Package is '$(field Package)'"
[[ $(field Version) == "$version-1" ]] || fail "Version is '$(field Version)', not $version-1"
[[ $(field Architecture) == "$arch" ]] || fail "Architecture is '$(field Architecture)'"
[[ $(field Section) == games ]] || fail "Section is '$(field Section)'"
maintainer=$(field Maintainer)
[[ $maintainer =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer is '$maintainer', not 'Name <address>'"
description=$(field Description)
synopsis=$(head -n 1 <<<"$description")
[[ -n $synopsis && ${#synopsis} -le 80 ]] || fail "Description's first line is '$synopsis'"
(($(wc -l <<<"$description") > 1)) || fail "Description has no long description"
if awk 'length > 80 { bad = 1 } END { exit !bad }' <<<"$description"; then
    fail "Description has lines over 80 columns"
fi

# 3. The programs: all in usr/games and nowhere else, stripped as dh_strip
#    strips (no symbols, no .comment or .note section), and hardened:
#    position-independent, read-only relocations bound at start, the stack
#    protector in.
root=$work/root
dpkg-deb -x "$deb" "$root"
in_games=$(find "$root/usr/games" -mindepth 1 -maxdepth 1 -printf '%P\n' | sort)
expected=$(printf '%s\n' "${programs[@]}" | sort)
if [[ $in_games != "$expected" ]]; then
    fail "usr/games holds other files than the programs (< package, > programs):"
    diff <(echo "$in_games") <(echo "$expected") >&2 || true
fi
[[ ! -e $root/usr/bin ]] || fail "the package has a usr/bin: $(ls "$root/usr/bin")"
for program in "${programs[@]}"; do
    binary=$root/usr/games/$program
    [[ -x $binary ]] || continue
    sections=$(readelf -S -W "$binary")
    headers=$(readelf -h -l -d -W "$binary")
    if grep -Eq ' \.(comment|note|symtab) ' <<<"$sections"; then
        fail "$program keeps a .comment, .note or .symtab section"
    fi
    grep -q 'Type: *DYN' <<<"$headers" || fail "$program is not position-independent"
    grep -q 'GNU_RELRO' <<<"$headers" || fail "$program has no read-only relocations (relro)"
    grep -Eq 'FLAGS_1.*\bNOW\b' <<<"$headers" || fail "$program does not bind its symbols at start (now)"
    nm -D --undefined-only "$binary" | grep -q ' __stack_chk_fail' ||
        fail "$program has no stack protector"
done
# No C++ runtime, shared or linked in: the programs need only the C library
# (and its dynamic loader), and the unstripped programs of the build define
# and call none of the runtime's symbols (exceptions and their unwinding,
# operator new and delete, std::terminate, the type information classes;
# the C library's own __cxa_ functions, which every program calls, aside).
bin_dir=$(dirname "$deb")/bin
runtime_symbols=' (__cxa_|__gxx_personality|_Unwind_|_Znw|_Zna|_Zdl|_Zda|_ZSt9terminate|_ZTVN10__cxxabiv1)'
for program in "${programs[@]}"; do
    binary=$root/usr/games/$program
    [[ -x $binary ]] || continue
    needed=$(readelf -d -W "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p' | sort | tr '\n' ' ')
    [[ $needed == "ld-linux-"*".so."*" libc.so.6 " || $needed == "libc.so.6 " ]] ||
        fail "$program needs the shared libraries $needed(only the C library expected)"
    if [[ ! -f $bin_dir/$program ]]; then
        fail "no unstripped $program in $bin_dir"
    elif found=$(nm "$bin_dir/$program" | grep -E -- "$runtime_symbols" | grep -v '@GLIBC_'); then
        fail "$program carries or calls the C++ runtime: $(head -n 3 <<<"$found" | tr -s ' \n' ' ')"
    fi
done
# _FORTIFY_SOURCE leaves no trace in a program whose calls are all checked
# while it compiles, so that one is checked where it is given.
commands=$(dirname "$deb")/compile_commands.json
if ! grep -q -- '-D_FORTIFY_SOURCE=2' "$commands"; then
    fail "the package's sources are not compiled with _FORTIFY_SOURCE=2"
fi

# 4. The size: every program is its own figure and the frame, with no copy
#    of a runtime and no table the program can fill as it runs.
size_limit=1500
installed_size=$(field Installed-Size)
((installed_size <= size_limit)) ||
    fail "Installed-Size is $installed_size KiB, more than $size_limit KiB"

# 5. A manual page for every program's name, its own; and the README, with
#    its gallery, in the doc directory.
man_dir=$root/usr/share/man
[[ -f $man_dir/man6/figures.6.gz ]] || fail "no usr/share/man/man6/figures.6.gz"
for program in "${programs[@]}"; do
    found=$(MANPATH=$man_dir man -w "$program" 2>&1) || found=
    [[ $found == "$man_dir/man6/$program.6.gz" ]] || fail "man -w $program in the package gives '$found'"
done
gzip -dc "$root/usr/share/doc/text-figures/README.md.gz" 2>/dev/null | cmp -s - "$source_dir/README.md" ||
    fail "usr/share/doc/text-figures/README.md.gz is not the README"

# 6. The copyright file: Debian's machine-readable format, the project's
#    copyright holder, and the license text of LICENSE word for word.
doc=$root/usr/share/doc/text-figures
copyright=$doc/copyright
if [[ ! -f $copyright ]]; then
    fail "no usr/share/doc/text-figures/copyright"
else
    [[ $(head -n 1 "$copyright") == 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ]] ||
        fail "the copyright file's first line is '$(head -n 1 "$copyright")'"
    holder=$(sed -n 's/^Copyright: //p' "$copyright")
    grep -qF "Copyright (c) $holder" "$source_dir/LICENSE" ||
        fail "the copyright file names '$holder', LICENSE does not"
    grep -qx 'License: Expat' "$copyright" || fail "the copyright file has no License: Expat"
    # The license paragraph, its lines unindented and " ." as empty lines.
    awk '/^License: Expat$/ { n++ } n == 2 && /^ / { print }' "$copyright" |
        sed 's/^ //; s/^\.$//' >"$work/copyright-license"
    sed -n '/^Permission is hereby granted/,$p' "$source_dir/LICENSE" >"$work/license"
    diff "$work/license" "$work/copyright-license" >&2 ||
        fail "the copyright file's license text is not that of LICENSE"
fi

# 7. The changelog: gzip -9n (no name, no time stamp, the maximum-compression
#    flag), one entry for this version, dated SOURCE_DATE_EPOCH, signed by
#    the maintainer.
changelog=$doc/changelog.Debian.gz
if [[ ! -f $changelog ]]; then
    fail "no usr/share/doc/text-figures/changelog.Debian.gz"
else
    read -r -a header < <(od -A n -t u1 -N 10 "$changelog")
    [[ ${header[0]} == 31 && ${header[1]} == 139 ]] || fail "the changelog is not gzip-compressed"
    if ((header[3] & 8)); then
        fail "the compressed changelog keeps a file name"
    fi
    [[ "${header[*]:4:4}" == "0 0 0 0" ]] || fail "the compressed changelog keeps a time stamp"
    [[ ${header[8]} == 2 ]] || fail "the changelog is not compressed with -9"
    entry=$(gzip -dc "$changelog")
    [[ $(head -n 1 <<<"$entry") == "text-figures ($version-1) unstable; urgency=medium" ]] ||
        fail "the changelog starts '$(head -n 1 <<<"$entry")'"
    date=$(LC_ALL=C date -u -R -d "@$SOURCE_DATE_EPOCH")
    [[ $(tail -n 1 <<<"$entry") == " -- $maintainer  $date" ]] ||
        fail "the changelog ends '$(tail -n 1 <<<"$entry")', not ' -- $maintainer  $date'"
fi

# 8. Depends: the packages of the shared libraries the programs need, as
#    Debian's own tool computes them from the unpacked programs.
mkdir -p "$work/shlibs/debian"
touch "$work/shlibs/debian/control"
computed=$(cd "$work/shlibs" && dpkg-shlibdeps -O "$root"/usr/games/* 2>/dev/null |
    sed -n 's/^shlibs:Depends=//p')
[[ -n $computed ]] || fail "dpkg-shlibdeps found no dependencies"
[[ $(field Depends) == "$computed" ]] ||
    fail "Depends is '$(field Depends)', dpkg-shlibdeps computes '$computed'"

# 9. A program from the package draws through a pipe: number_rhombus with 4,
#    the prompt and then the seven mirrored rows.
spaces() { printf '%*s' "$1" ''; }
{
    printf 'Rows :- '
    printf '%s1\n' "$(spaces 39)"
    printf '%s2  1  2\n' "$(spaces 36)"
    printf '%s3  2  1  2  3\n' "$(spaces 33)"
    printf '%s4  3  2  1  2  3  4\n' "$(spaces 30)"
    printf '%s3  2  1  2  3\n' "$(spaces 33)"
    printf '%s2  1  2\n' "$(spaces 36)"
    printf '%s1\n' "$(spaces 39)"
} >"$work/expected"
status=0
printf '4\n' | "$root/usr/games/number_rhombus" >"$work/drawn" 2>"$work/errors" || status=$?
[[ $status -eq 0 ]] || fail "the packaged number_rhombus exited with $status: $(cat "$work/errors")"
cmp -s "$work/expected" "$work/drawn" || {
    fail "the packaged number_rhombus drew another figure:"
    diff "$work/expected" "$work/drawn" >&2 || true
}

# 10. lintian, as CI runs it: no error and no warning.
if ! lintian --fail-on error,warning --pedantic "$deb" >"$work/lintian" 2>&1; then
    fail "lintian finds errors or warnings:"
    cat "$work/lintian" >&2
fi

finish "$deb_name: built twice, byte-identical; programs in /usr/games, hardened and stripped, no C++ runtime; Installed-Size $installed_size KiB; copyright, changelog, fields and Depends ($computed) right; it draws"
