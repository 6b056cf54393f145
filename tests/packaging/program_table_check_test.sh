#!/usr/bin/env bash
# The program table script on a copy of the manual page: its check fails on
# an altered row and on a missing one, its write mode puts the page back as
# it was, and the check then passes.
#
#   program_table_check_test.sh TABLE_SCRIPT BIN_DIR MAN_PAGE
source "$(dirname "$0")/common.sh"

script=$1
bin_dir=$2
page=$3

cp "$page" "$work/figures.6"
bash "$script" --check "$bin_dir" "$work/figures.6" >/dev/null ||
    fail "the check fails on the page as it is"

# One prompt changed: the check must fail.
sed 's/^number_pyramid@"Rows :\\- "$/number_pyramid@"Rows :\\-"/' "$page" >"$work/figures.6"
cmp -s "$page" "$work/figures.6" && fail "the test could not alter the table"
if bash "$script" --check "$bin_dir" "$work/figures.6" >/dev/null 2>&1; then
    fail "the check passes on an altered prompt"
fi

# One program's row left out: the check must fail; writing puts it back.
awk '/^letter_steps@/ { skip = 4 } skip { skip--; next } { print }' "$page" >"$work/figures.6"
cmp -s "$page" "$work/figures.6" && fail "the test could not remove a row"
if bash "$script" --check "$bin_dir" "$work/figures.6" >/dev/null 2>&1; then
    fail "the check passes on a table without letter_steps"
fi
bash "$script" "$bin_dir" "$work/figures.6" >/dev/null || fail "writing the table failed"
cmp -s "$page" "$work/figures.6" || fail "writing the table did not give the page back"
bash "$script" --check "$bin_dir" "$work/figures.6" >/dev/null ||
    fail "the check fails right after the table was written"

finish "the program table check fails on an altered or missing row and passes once written"
