#!/usr/bin/env bash
# The Debian package, dated by the last commit, checked by lintian.
source "$(dirname "$0")/lane.sh"
last_commit=$(git log -1 --format=%ct 2>/dev/null || date +%s)
SOURCE_DATE_EPOCH=$last_commit cmake --workflow --preset package
lintian --fail-on error,warning --display-info --display-experimental --pedantic \
    build-package/text-figures_*.deb
