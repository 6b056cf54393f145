#!/usr/bin/env bash
# The sources against .clang-format and .cmake-format.yaml.
source "$(dirname "$0")/lane.sh"
tools/check-format.sh
