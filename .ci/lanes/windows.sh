#!/usr/bin/env bash
# The Windows programs (mingw-w64), tested under wine, and their ZIP.
source "$(dirname "$0")/lane.sh"
# Wine as root with no terminal and no display: a prefix of this run's own,
# made once, no debugging chatter, and one wine server for the whole lane
# (tests/wine/start_wine.sh), which the tests' own start then finds; ended
# however the lane ends.
last_commit=$(git log -1 --format=%ct 2>/dev/null || date +%s)
export WINEPREFIX="$PWD/build-wine-prefix" WINEDEBUG=-all
rm -rf "$WINEPREFIX"
end_wine() {
    local status=$?
    wineserver -k 2>/dev/null || true
    lane_end "$status"
}
trap end_wine EXIT
bash tests/wine/start_wine.sh wine wineserver forever
SOURCE_DATE_EPOCH=$last_commit cmake --workflow --preset windows
cmake -E tar tf build-windows/text-figures-*-windows-x86_64.zip
