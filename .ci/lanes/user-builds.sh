#!/usr/bin/env bash
# The builds users and packagers make the CMake way, without the presets:
# their own compiler, flags and build type. Each row is configured once and
# builds number_rhombus and letter_steps, whose figures (50 and 40 rows) must
# be the default build's bytes; the configure's line about the C++ runtime,
# if any, is shown. The sanitizer row builds every program and runs the glibc
# build's pipe-side tests on them (the largest figures' tables among them,
# which the asan lane leaves to this row).
source "$(dirname "$0")/lane.sh"
source .ci/lanes/zig.sh
source .ci/lanes/pipe-side-tests.sh

root=build-user-builds
# Arguments of the configure beyond a user's own, for the row that needs them.
configure_args=()
rm -rf "$root"
mkdir -p "$root"

# Configures and builds one row: its name, the build type, the compiler (with
# its arguments, as a user gives it in CXX), the C++ flags and the linker
# flags; then the targets, one at a time (zig's links wait on each other's
# cache locks when two run at once).
build_row() {
    local name=$1 type=$2 compiler=$3 cxx_flags=$4 link_flags=$5
    shift 5
    local dir=$root/$name
    echo "-- $name: CXX='$compiler' CXXFLAGS='$cxx_flags' LDFLAGS='$link_flags' ($type)"
    CXX=$compiler cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DBUILD_TESTING=OFF \
        -DCMAKE_CXX_FLAGS="$cxx_flags" -DCMAKE_EXE_LINKER_FLAGS="$link_flags" \
        "${configure_args[@]}" >"$dir.configure.log" ||
        {
            cat "$dir.configure.log"
            return 1
        }
    grep -F 'C++ runtime' "$dir.configure.log" | sed 's/^-- /   /' || true
    local target
    for target in "$@"; do
        cmake --build "$dir" -j2 --target "$target" >"$dir.build.log" || {
            cat "$dir.build.log"
            return 1
        }
    done
}

# The two figures of a row against the default build's.
failures=0
same_figures() {
    local name=$1 program rows
    for program in number_rhombus:50 letter_steps:40; do
        rows=${program#*:}
        program=${program%:*}
        # Run in the row's directory: a profiled program writes gmon.out where it runs.
        if ! cmp -s <(cd "$root/$name" && "bin/$program" "$rows") <("$root/default/bin/$program" "$rows"); then
            echo "   DIFFERENT: $program $rows" >&2
            failures=$((failures + 1))
        fi
    done
}

row() {
    local name=$1
    build_row "$@" number_rhombus letter_steps
    same_figures "$name"
}

build_row default Release c++ "" "" number_rhombus letter_steps

# The distributions' packaging flags (C preprocessor flags among them).
debian_flags="$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CPPFLAGS)"
debian_flags+=" $(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CXXFLAGS)"
debian_link="$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get LDFLAGS)"
fedora_flags='-O2 -flto=auto -ffat-lto-objects -fexceptions -g -grecord-gcc-switches -pipe -Wall
 -Werror=format-security -Wp,-U_FORTIFY_SOURCE,-D_FORTIFY_SOURCE=3 -Wp,-D_GLIBCXX_ASSERTIONS
 -fstack-protector-strong -fstack-clash-protection -fcf-protection -fasynchronous-unwind-tables'
fedora_link='-Wl,-z,relro -Wl,--as-needed -Wl,-z,now -flto=auto'
arch_flags='-march=x86-64 -mtune=generic -O2 -pipe -fno-plt -fexceptions -Wp,-D_FORTIFY_SOURCE=2
 -Wformat -Werror=format-security -fstack-clash-protection -fcf-protection -Wp,-D_GLIBCXX_ASSERTIONS
 -flto=auto'
arch_link='-Wl,-O1,--sort-common,--as-needed,-z,relro,-z,now -flto=auto'
sanitizers='-fsanitize=address,undefined -fno-omit-frame-pointer'

row debian RelWithDebInfo c++ "$debian_flags" "$debian_link"
row fedora Release g++ "${fedora_flags//$'\n'/}" "$fedora_link"
row arch Release g++ "${arch_flags//$'\n'/}" "$arch_link"
row gxx-debug-mode Debug g++ -D_GLIBCXX_DEBUG ""
row gxx-static Release g++ -static -static
row gxx-coverage-profiling Release g++ "--coverage -pg" "--coverage -pg"
row clangxx-assertions-coverage Release clang++ "-D_GLIBCXX_ASSERTIONS --coverage" --coverage
row clangxx-sanitizers Release clang++ "$sanitizers" "$sanitizers"
# CMake's own checks link as the build does, as zig's toolchain file has
# them do: zig builds its C libraries once for each optimisation level, and
# a Debug set for the checks alone cost minutes on a fresh machine.
configure_args=(-DCMAKE_TRY_COMPILE_CONFIGURATION=Release)
row zig-musl Release "$ZIG c++ -target x86_64-linux-musl" "" ""
configure_args=()

# The sanitizers with g++: every program, and the pipe-side tests on them.
build_row gxx-sanitizers Release g++ "$sanitizers" "$sanitizers" programs
same_figures gxx-sanitizers
glibc_test_program
run_pipe_side_tests "$root/gxx-sanitizers/bin"

echo "user builds: $failures figures different from the default build's"
((failures == 0))
