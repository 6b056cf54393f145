# shellcheck shell=bash
# Sourced by the packaging tests: strict mode, a scratch directory $work that
# is removed on exit and holds every temporary file (TMPDIR), fail to note a
# failed check and go on (so that one run reports them all), and finish to
# end: status 1 after any failure, else the given summary.
set -euo pipefail
export LC_ALL=C.UTF-8

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

finish() {
    if ((failures > 0)); then
        exit 1
    fi
    echo "$1"
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The temporary files of the tools the test runs go with it too (lintian
# leaves one behind).
export TMPDIR=$work
