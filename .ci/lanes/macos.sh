#!/usr/bin/env bash
# The programs for macOS 11.0 and later, x86_64 and arm64 (zig c++), built
# and read, not run (nothing here runs a Mach-O file): each of the programs
# is a Mach-O executable of its architecture and minimum version, uses no
# library but libSystem and libiconv, and has no symbol of the C++ runtime.
source "$(dirname "$0")/lane.sh"
# Its own cache: the macOS C libraries are no other lane's, and two lanes
# that build into one cache at once can wait for each other (.ci/run).
zig_cache=zig-cache-macos
source .ci/lanes/zig.sh

runtime_symbols=' _*(__cxa_|__gxx_personality|_Unwind_|_Znw|_Zna|_Zdl|_Zda|_ZSt9terminate|_ZTVN10__cxxabiv1)'
failures=0
fail() {
    echo "   $*" >&2
    failures=$((failures + 1))
}

for preset in macos-x86_64:X86_64 macos-arm64:ARM64; do
    cpu=${preset#*:}
    preset=${preset%:*}
    cmake --workflow --preset "$preset"
    bin_dir=build-$preset/bin
    count=0
    for program in "$bin_dir"/*; do
        count=$((count + 1))
        name=$(basename "$program")
        header=$(llvm-objdump --macho --private-header "$program")
        grep -Eq "MH_MAGIC_64 +$cpu .* EXECUTE " <<<"$header" ||
            fail "$preset/$name: not a $cpu executable: $(tail -n 1 <<<"$header")"
        minimum=$(llvm-objdump --macho --private-headers "$program" |
            sed -n '/cmd LC_BUILD_VERSION/,/ntools/s/^ *minos //p')
        [[ $minimum == 11.0 ]] || fail "$preset/$name: minimum macOS '$minimum', not 11.0"
        libraries=$(llvm-objdump --macho --dylibs-used "$program" | tail -n +2 |
            sed 's/^[[:space:]]*\([^ ]*\).*/\1/' | sort | tr '\n' ' ')
        [[ $libraries == "/usr/lib/libSystem.B.dylib /usr/lib/libiconv.2.dylib " ]] ||
            fail "$preset/$name: uses $libraries(libSystem and libiconv expected)"
        if found=$(llvm-nm "$program" | grep -E -- "$runtime_symbols"); then
            fail "$preset/$name: C++ runtime symbols: $(head -n 3 <<<"$found" | tr -s ' \n' ' ')"
        fi
    done
    # figures --draw finds the running program's file through the loader.
    symbols=$(llvm-nm "$bin_dir/figures")
    grep -q ' U __NSGetExecutablePath$' <<<"$symbols" ||
        fail "$preset/figures: does not call _NSGetExecutablePath"
    echo "$preset: $count programs checked"
done
((failures == 0))
