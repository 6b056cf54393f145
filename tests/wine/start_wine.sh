#!/usr/bin/env bash
# Before the tests under wine: a wine server for the prefix that stays for a
# minute after its last program ends (Debian's starts each one with -p0,
# ending it as soon as nothing runs, so that every program started after a
# pause would start a whole new wine session, seconds each), then the prefix
# made or brought up to date.
#
#   start_wine.sh WINE WINESERVER
set -euo pipefail
wine=$1
wineserver=$2

# The server and the programs wine starts for the session stay after this
# script: none of them may hold its output, which ctest waits for.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
quietly() {
    "$@" </dev/null >>"$log" 2>&1
}
if ! quietly "$wineserver" -p 60; then
    # One is running: wait for it to go (a -p0 one goes when idle), a while.
    quietly timeout 30 "$wineserver" -w || true
    quietly "$wineserver" -p 60 || true
fi
if ! quietly "$wine" wineboot --init; then
    cat "$log" >&2
    exit 1
fi
