# shellcheck shell=bash
# Sourced by the lanes that run the glibc build's test program on programs
# built another way (FIGURES_BIN_DIR): the tests that run them through pipes,
# which carry the CTest label `pipe` (tests/CMakeLists.txt), so that a new
# pipe-side test runs here without anyone listing it.

# The test preset's build of the tests, configured and built if this lane
# runs alone (lane.sh).
glibc_test_program() {
    test_build figure_tests
}

# Runs the pipe-side tests on the programs in the directory given.
run_pipe_side_tests() {
    FIGURES_BIN_DIR=$(cd "$1" && pwd) ctest --test-dir build-test --label-regex '^pipe$' \
        --parallel 2 --output-on-failure --timeout 300
}
