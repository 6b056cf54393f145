#!/usr/bin/env bash
# The row-count read, fuzzed for 60 s.
source "$(dirname "$0")/lane.sh"
tests/fuzz/run.sh 60
