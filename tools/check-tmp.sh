#!/usr/bin/env bash
# Runs a command, the tests, and fails when it leaves anything new in the
# temporary directory (TMPDIR, else /tmp), two levels deep, so that a tmux
# socket left in /tmp/tmux-<uid> shows too: every test makes its files and
# sockets in a directory of its own and removes it, also when it fails.
# Otherwise the command's own status.
#
#   tools/check-tmp.sh COMMAND [ARGUMENT...]
set -uo pipefail

tmp=${TMPDIR:-/tmp}
entries() {
    find "$tmp" -mindepth 1 -maxdepth 2 -user "$(id -u)" 2>/dev/null | LC_ALL=C sort
}

before=$(entries)
"$@"
status=$?
left=$(LC_ALL=C comm -13 <(echo "$before") <(entries))
if [[ -n $left ]]; then
    echo "check-tmp: '$*' left in $tmp:" >&2
    echo "$left" >&2
    exit 1
fi
exit "$status"
