#!/usr/bin/env bash
# The Debian package: cpack -G DEB builds it from the build directory; its
# control fields are right, its Depends are what dpkg-shlibdeps computes for
# the programs in it, and a program unpacked from it (dpkg-deb -x) draws its
# figure through a pipe.
#
#   deb_test.sh BUILD_DIR VERSION PROGRAM...   (CPACK names cpack, if not on PATH)
source "$(dirname "$0")/common.sh"

build=$1
version=$2
shift 2
programs=("$@")

"${CPACK:-cpack}" -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log" >&2
    echo "FAIL: cpack -G DEB failed" >&2
    exit 1
}

arch=$(dpkg --print-architecture)
deb=$work/out/text-figures_${version}-1_${arch}.deb
if [[ ! -f $deb ]]; then
    echo "FAIL: no $deb; cpack made:" >&2
    ls "$work/out" >&2
    exit 1
fi

# Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == text-figures ]] || fail "Package is '$(field Package)'"
[[ $(field Version) == "$version-1" ]] || fail "Version is '$(field Version)', not $version-1"
[[ $(field Architecture) == "$arch" ]] || fail "Architecture is '$(field Architecture)'"
[[ $(field Section) == games ]] || fail "Section is '$(field Section)'"
[[ $(field Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] ||
    fail "Maintainer is '$(field Maintainer)', not 'Name <address>'"
description=$(field Description)
synopsis=$(head -n 1 <<<"$description")
[[ -n $synopsis && ${#synopsis} -le 80 ]] || fail "Description's first line is '$synopsis'"
(($(wc -l <<<"$description") > 1)) || fail "Description has no long description"
if awk 'length > 80 { bad = 1 } END { exit !bad }' <<<"$description"; then
    fail "Description has lines over 80 columns"
fi

# The contents.
root=$work/root
dpkg-deb -x "$deb" "$root"
unpacked=$(cd "$root/usr/bin" && ls | sort)
expected=$(printf '%s\n' "${programs[@]}" | sort)
[[ $unpacked == "$expected" ]] || fail "usr/bin holds: $(echo $unpacked)"
man_dir=$root/usr/share/man
[[ -f $man_dir/man6/figures.6.gz ]] || fail "no usr/share/man/man6/figures.6.gz"
for program in "${programs[@]}"; do
    found=$(MANPATH=$man_dir man -w "$program" 2>&1) || found=
    [[ $found == "$man_dir/man6/"* && $(readlink -f "$found") == "$(readlink -f "$man_dir/man6/figures.6.gz")" ]] ||
        fail "man -w $program in the package gives '$found'"
done

# Depends: the packages of the shared libraries the programs need, as Debian's
# own tool computes them from the unpacked programs.
mkdir -p "$work/shlibs/debian"
touch "$work/shlibs/debian/control"
computed=$(cd "$work/shlibs" && dpkg-shlibdeps -O "$root"/usr/bin/* 2>/dev/null |
    sed -n 's/^shlibs:Depends=//p')
[[ -n $computed ]] || fail "dpkg-shlibdeps found no dependencies"
[[ $(field Depends) == "$computed" ]] ||
    fail "Depends is '$(field Depends)', dpkg-shlibdeps computes '$computed'"

# An unpacked program draws through a pipe: number_rhombus with 4, the
# prompt and then the seven mirrored rows.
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
printf '4\n' | "$root/usr/bin/number_rhombus" >"$work/drawn" 2>"$work/errors" || status=$?
[[ $status -eq 0 ]] || fail "the unpacked number_rhombus exited with $status: $(cat "$work/errors")"
cmp -s "$work/expected" "$work/drawn" || {
    fail "the unpacked number_rhombus drew another figure:"
    diff "$work/expected" "$work/drawn" >&2 || true
}

finish "$(basename "$deb"): fields, contents and Depends ($computed) right; it draws"
