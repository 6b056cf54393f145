#!/usr/bin/env bash
# The gallery script on a copy of the README: its check fails on an empty or
# altered gallery, its write mode fills the gallery so that the check then
# passes, and it leaves the rest of the README as it was.
#
#   gallery_check_test.sh GALLERY_SCRIPT BIN_DIR README
source "$(dirname "$0")/common.sh"

gallery=$1
bin_dir=$2
readme=$3

start='<!-- gallery start -->'
end='<!-- gallery end -->'
outside() { awk -v s="$start" -v e="$end" '$0 == s { skip = 1 } !skip { print } $0 == e { skip = 0 }' "$1"; }

# A copy whose gallery is empty: the check must fail.
awk -v s="$start" -v e="$end" '
    $0 == s { print; skip = 1; next }
    $0 == e { skip = 0 }
    !skip { print }
' "$readme" >"$work/README.md"
if bash "$gallery" --check "$bin_dir" "$work/README.md" >/dev/null 2>&1; then
    fail "the check passes on an empty gallery"
fi

# Writing fills it; then the check passes, and nothing outside it changed.
bash "$gallery" "$bin_dir" "$work/README.md" >/dev/null || fail "writing the gallery failed"
bash "$gallery" --check "$bin_dir" "$work/README.md" >/dev/null ||
    fail "the check fails right after the gallery was written"
# Two fence lines per figure, one figure per program that `figures` lists.
listed=$("$bin_dir/figures" | wc -l)
[[ $listed -gt 0 && $(grep -c '^```$' "$work/README.md") -ge $((2 * listed)) ]] ||
    fail "fewer figures were written than figures lists"
diff <(outside "$readme") <(outside "$work/README.md") >&2 ||
    fail "writing the gallery changed the README outside it"

# One cell of one figure changed: the check must fail.
awk '/^`number_pyramid`/ { found = 1 }
     found && !done && sub(/2  1  2/, "2  1  3") { done = 1 }
     { print }' "$work/README.md" >"$work/altered.md"
mv "$work/altered.md" "$work/README.md"
grep -q '2  1  3' "$work/README.md" || fail "the test could not alter the gallery"
if bash "$gallery" --check "$bin_dir" "$work/README.md" >/dev/null 2>&1; then
    fail "the check passes on an altered figure"
fi

finish "the gallery check fails on an empty or altered gallery and passes once written"
