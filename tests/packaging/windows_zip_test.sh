#!/usr/bin/env bash
# The Windows ZIP, made twice by cpack from the Windows build with
# SOURCE_DATE_EPOCH set: the two are byte for byte the same; it holds one
# folder, text-figures-<version>-windows-x86_64, with the programs (.exe),
# the README and the license and nothing else, every file dated
# SOURCE_DATE_EPOCH; and a program from it, run under wine, draws its figure
# through a pipe.
#
#   windows_zip_test.sh BUILD_DIR VERSION EMULATOR PROGRAM...   (CMAKE and CPACK name
#   cmake and cpack, if not on PATH)
source "$(dirname "$0")/common.sh"

build_dir=$1
version=$2
emulator=$3
shift 3
programs=("$@")

export SOURCE_DATE_EPOCH=1700000000
folder=text-figures-${version}-windows-x86_64
zip_name=$folder.zip

make_zip() {
    local into=$1
    "${CPACK:-cpack}" --config "$build_dir/CPackConfig.cmake" -B "$into" >"$into.log" 2>&1 || {
        tail -n 40 "$into.log" >&2
        echo "FAIL: cpack failed" >&2
        exit 1
    }
    if [[ ! -f $into/$zip_name ]]; then
        echo "FAIL: no $zip_name; cpack made:" >&2
        ls "$into" >&2
        exit 1
    fi
}
make_zip "$work/first"
make_zip "$work/second"
cmp -s "$work/first/$zip_name" "$work/second/$zip_name" ||
    fail "two ZIPs of one build differ"

expected=("$folder/LICENSE" "$folder/README.md")
for program in "${programs[@]}"; do
    expected+=("$folder/$program.exe")
done
mapfile -t listed < <("${CMAKE:-cmake}" -E tar tf "$work/first/$zip_name" | sort)
mapfile -t expected < <(printf '%s\n' "${expected[@]}" | sort)
[[ ${listed[*]} == "${expected[*]}" ]] ||
    fail "the ZIP holds: ${listed[*]}; expected: ${expected[*]}"

mkdir "$work/unpacked"
(cd "$work/unpacked" && "${CMAKE:-cmake}" -E tar xf "$work/first/$zip_name")
while IFS= read -r -d '' member; do
    [[ $(stat -c %Y "$member") == "$SOURCE_DATE_EPOCH" ]] ||
        fail "$member is dated $(stat -c %Y "$member"), not SOURCE_DATE_EPOCH"
done < <(find "$work/unpacked" -type f -print0)
cmp -s "$work/unpacked/$folder/LICENSE" "$(dirname "$0")/../../LICENSE" ||
    fail "the ZIP's LICENSE is not the project's"

figure=$(printf '3\n' | "$emulator" "$work/unpacked/$folder/number_pyramid.exe" | od -An -c)
expected_figure=$(printf 'Rows :- %s\n%s\n%s\n' \
    "                                       1" \
    "                                    2  1  2" \
    "                                 3  2  1  2  3" | od -An -c)
[[ $figure == "$expected_figure" ]] || fail "number_pyramid.exe from the ZIP drew: $figure"

finish "windows ZIP: ${#programs[@]} programs, the README and the license, reproducible"
