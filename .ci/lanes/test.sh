#!/usr/bin/env bash
# Every test, built and run as the README says.
source "$(dirname "$0")/lane.sh"
cmake --workflow --preset test
