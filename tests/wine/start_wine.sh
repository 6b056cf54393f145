#!/usr/bin/env bash
# Before the tests under wine: a wine server for the prefix that stays while
# they run, then the prefix made or brought up to date. Debian's wine starts
# its server with -p0, which ends it as soon as no program runs, so that
# every program started after a pause would start a whole new wine session,
# seconds each. The server started here stays SECONDS after its last program
# ends (60 when not given), or until `wineserver -k` when SECONDS is
# "forever". A server that already runs for the prefix is used as it is:
# CI's Windows step starts one that stays for the whole step.
#
#   start_wine.sh WINE WINESERVER [SECONDS|forever]
set -euo pipefail
wine=$1
wineserver=$2
case ${3:-60} in
forever) persistence=-p ;;
*) persistence=-p${3:-60} ;;
esac

# The server and the programs wine starts for the session stay after this
# script: none of them may hold its output, which ctest (or CI) waits for.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
quietly() {
    "$@" </dev/null >>"$log" 2>&1
}
# It refuses when a server runs already.
quietly "$wineserver" "$persistence" || true
if ! quietly "$wine" wineboot --init; then
    cat "$log" >&2
    exit 1
fi
