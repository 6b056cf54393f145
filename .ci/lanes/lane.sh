# shellcheck shell=bash
# Sourced by every lane: strict mode, the repository's root as the working
# directory, and the lane's wall time printed at its end, however it ends.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
lane_name=$(basename "$0" .sh)
lane_started=$SECONDS
# lane_end [STATUS]: the lane's status, else that of the command before it
# (a lane's own exit trap that runs other commands first passes it on).
lane_end() {
    local status=${1:-$?} elapsed=$((SECONDS - lane_started))
    printf '== lane %s: %s after %dm%02ds\n' "$lane_name" \
        "$( ((status == 0)) && echo passed || echo "FAILED ($status)")" $((elapsed / 60)) $((elapsed % 60))
}
trap lane_end EXIT
echo "== lane $lane_name"

# test_build TARGET...: those targets of the test preset's build, which
# lanes that compare other builds with the glibc one share: configured if it
# is not, and built by one lane at a time (.ci/run runs two at once).
test_build() {
    mkdir -p build-test
    (
        flock 9
        if [[ ! -f build-test/build.ninja ]]; then
            cmake --preset test
        fi
        cmake --build --preset test --target "$@"
    ) 9>build-test/ci.lock
}
