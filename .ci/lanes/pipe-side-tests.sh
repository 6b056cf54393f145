# Sourced by the lanes that run the glibc build's test program on programs
# built another way (FIGURES_BIN_DIR): the tests that run them through pipes.
#
# PIPE-SIDE FILTER, TYPED BY HAND until the pipe-side tests carry a CTest
# label: a new pipe-side suite must be added here.
pipe_side_filter='FigureTable.*:Table/*:Figures.*:FiguresDraw.*:HelpSample.*:CommandLine.*:Decorated*:LetterFigures.*:MirroredFigures.*:TriangleFigures.*:Triangle/TriangleLargest.*:Reliability/ReliabilityRows.*:ReliabilityFaults.*:ReliabilityRead.*'

# The test program of the test preset's build, built if this lane runs alone.
glibc_test_program() {
    if [[ ! -x build-test/tests/figure_tests ]]; then
        cmake --preset test
        cmake --build --preset test --target figure_tests
    fi
}

# Runs the pipe-side tests on the programs in the directory given.
run_pipe_side_tests() {
    FIGURES_BIN_DIR=$(cd "$1" && pwd) build-test/tests/figure_tests --gtest_brief=1 \
        --gtest_filter="$pipe_side_filter"
}
