#!/usr/bin/env bash
# Every test, built and run as the README says. The Debian package is among
# them, dated by the last commit as the README makes it: the test builds it
# twice and checks it with lintian (tests/packaging/deb_test.sh).
source "$(dirname "$0")/lane.sh"
last_commit=$(git log -1 --format=%ct 2>/dev/null || date +%s)
# Checked to leave nothing in the temporary directory (tools/check-tmp.sh).
SOURCE_DATE_EPOCH=$last_commit tools/check-tmp.sh cmake --workflow --preset test
