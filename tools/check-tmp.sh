#!/usr/bin/env bash
# Runs a command, the tests, and fails when it leaves anything new in the
# temporary directory (TMPDIR, else /tmp), two levels deep, so that a tmux
# socket left in /tmp/tmux-<uid> shows too: every test makes its files and
# sockets in a directory of its own and removes it, also when it fails.
# Otherwise the command's own status. Says on standard error how it looked.
#
# Where it can (as root, with unshare, and the checkout outside /tmp), the
# command runs with a /tmp of its own: an empty file system in a mount
# namespace of its own, which only it and its children see, and TMPDIR
# unset, so that nothing another process of the machine puts in /tmp
# meanwhile is taken for the tests'. Elsewhere the temporary directory is
# compared before and after, the checkout left out when it is in there.
#
#   tools/check-tmp.sh COMMAND [ARGUMENT...]
set -uo pipefail

checkout=$(cd "$(dirname "$0")/.." && pwd -P)
tmp=$(cd "${TMPDIR:-/tmp}" && pwd -P)
inside() { # inside PATH DIRECTORY: PATH is DIRECTORY or under it
    [[ $1 == "$2" || $1 == "$2"/* ]]
}
entries() {
    find "$tmp" -mindepth 1 -maxdepth 2 \( -path "$checkout" -o -path "$checkout/*" \) -prune -o \
        -user "$(id -u)" -print 2>/dev/null | LC_ALL=C sort
}

if [[ -z ${FIGURES_CHECK_TMP_PRIVATE:-} ]] && ((EUID == 0)) &&
    ! inside "$checkout" "$(cd /tmp && pwd -P)" && ! inside "$(pwd -P)" "$(cd /tmp && pwd -P)" &&
    unshare --mount --propagation private true 2>/dev/null; then
    # shellcheck disable=SC2016 # bash -c's script, expanded by that bash
    exec env -u TMPDIR FIGURES_CHECK_TMP_PRIVATE=1 unshare --mount --propagation private \
        bash -c 'mount -t tmpfs -o mode=1777 check-tmp /tmp && exec bash "$0" "$@"' "$0" "$@"
fi
if [[ -n ${FIGURES_CHECK_TMP_PRIVATE:-} ]]; then
    how="in a /tmp of its own, an empty tmpfs in a private mount namespace"
elif inside "$checkout" "$tmp"; then
    how="against $tmp before and after, leaving out the checkout $checkout"
else
    how="against $tmp before and after"
fi

before=$(entries)
"$@"
status=$?
left=$(LC_ALL=C comm -13 <(echo "$before") <(entries))
if [[ -n $left ]]; then
    echo "check-tmp: '$*' left in $tmp (checked $how):" >&2
    echo "$left" >&2
    exit 1
fi
echo "check-tmp: '$*' left nothing in $tmp (checked $how)" >&2
exit "$status"
