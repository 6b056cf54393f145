#!/usr/bin/env bash
# The README's first command, as a machine with only CMake, Ninja and g++ runs
# it: the bare preset is the default one with GoogleTest and Google Benchmark
# not to be found; it must configure, build the 29 programs and nothing else,
# and a program must draw.
source "$(dirname "$0")/lane.sh"
first_command='cmake --preset default && cmake --build --preset default && build/bin/number_rhombus'
grep -qxF "$first_command" README.md || {
    echo "the README's first command is no longer: $first_command" >&2
    exit 1
}
rm -rf build-bare
cmake --preset bare
cmake --build --preset bare
built=$(find build-bare -type f -perm -u+x -newer build-bare/CMakeCache.txt -not -path '*/CMakeFiles/*' |
    sed 's|^build-bare/bin/||' | sort)
expected=$( (echo figures && build-bare/bin/figures | cut -d ' ' -f 1) | sort)
if [[ $built != "$expected" ]]; then
    echo "the first command built other files than the 29 programs (< built, > programs):" >&2
    diff <(echo "$built") <(echo "$expected") >&2 || true
    exit 1
fi
diff - <(build-bare/bin/number_rhombus 3) <<'END'
                                       1
                                    2  1  2
                                 3  2  1  2  3
                                    2  1  2
                                       1
END
