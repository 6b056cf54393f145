#!/usr/bin/env bash
# Every test under AddressSanitizer and UndefinedBehaviorSanitizer.
source "$(dirname "$0")/lane.sh"
# Checked to leave nothing in the temporary directory (tools/check-tmp.sh).
tools/check-tmp.sh cmake --workflow --preset asan
