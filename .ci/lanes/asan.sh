#!/usr/bin/env bash
# Every test under AddressSanitizer and UndefinedBehaviorSanitizer.
source "$(dirname "$0")/lane.sh"
cmake --workflow --preset asan
