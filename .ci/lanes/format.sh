#!/usr/bin/env bash
# The sources against .clang-format and .cmake-format.yaml, the JavaScript,
# shell and Python against their linters and formatters (tools/check-format.sh).
source "$(dirname "$0")/lane.sh"
tools/check-format.sh
