#!/usr/bin/env bash
# The programs against musl (zig c++): the glibc build's pipe-side tests on
# them, and their bytes against the glibc build's.
source "$(dirname "$0")/lane.sh"
source .ci/lanes/zig.sh
source .ci/lanes/pipe-side-tests.sh
cmake --workflow --preset musl
glibc_test_program
run_pipe_side_tests build-musl/bin
tools/compare-builds.sh build-test/bin build-musl/bin
