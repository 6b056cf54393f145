#!/usr/bin/env bash
# The sources against .clang-tidy.
source "$(dirname "$0")/lane.sh"
tools/check-tidy.sh
