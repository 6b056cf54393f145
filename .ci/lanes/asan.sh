#!/usr/bin/env bash
# Every test under AddressSanitizer and UndefinedBehaviorSanitizer, but the
# two tables of the largest figures (the asan test preset says why): the
# users' builds lane runs them on its sanitizer build.
source "$(dirname "$0")/lane.sh"
# Checked to leave nothing in the temporary directory (tools/check-tmp.sh).
tools/check-tmp.sh cmake --workflow --preset asan
