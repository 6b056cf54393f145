#!/usr/bin/env bash
# Every test but the packaging ones, built with clang and libc++.
source "$(dirname "$0")/lane.sh"
cmake --workflow --preset clang-libcxx
