#!/usr/bin/env bash
# Checks that no tracked file holds merge-conflict markers, that every C++
# source in the repository is formatted as .clang-format says, every CMake
# file as .cmake-format.yaml says, and the JavaScript (the site's, the browser
# tests', the benchmark's and the build's tools') as prettier says and clean
# of eslint's complaints, both from npm as tools/javascript pins them, and
# every shell script clean of shellcheck's notes (.shellcheckrc); prints what
# is wrong and exits 1 when one is not.
#
#   tools/check-format.sh         check
#   tools/check-format.sh --fix   reformat the sources in place
set -euo pipefail
cd "$(dirname "$0")/.."

clang_format=${CLANG_FORMAT:-clang-format}
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t sources < <(git ls-files -- '*.cpp' '*.hpp' '*.h' '*.cc')
else
    mapfile -t sources < <(find frame figures tests bench tools -name '*.[ch]pp' 2>/dev/null | sort)
fi
if ((${#sources[@]} == 0)); then
    echo "check-format: no sources found" >&2
    exit 1
fi

cmake_format=${CMAKE_FORMAT:-cmake-format}
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t cmake_files < <(git ls-files -- '*CMakeLists.txt' '*.cmake')
else
    mapfile -t cmake_files < <(find . -name CMakeLists.txt -o -name '*.cmake' -not -path './build*' | sort)
fi

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t scripts < <(git ls-files -- 'web/*.js' 'web/*.mjs' 'tests/web/*.mjs' 'bench/web/*.mjs' \
        'tools/javascript/*.js' 'tools/*.mjs' 'tests/step_copy/*.mjs')
else
    mapfile -t scripts < <(find web tests/web bench/web tools/javascript tools tests/step_copy -maxdepth 1 \( -name '*.js' -o -name '*.mjs' \) 2>/dev/null | sort)
fi
# The shell scripts: by name, and those run by their #! line.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t shell_scripts < <({
        git ls-files -- '*.sh'
        git ls-files -z | xargs -0 awk 'FNR == 1 { if (/^#!.*[/ ](ba)?sh( |$)/) print FILENAME; nextfile }'
    } | LC_ALL=C sort -u)
else
    mapfile -t shell_scripts < <({
        find .ci tools tests -name node_modules -prune -o -name '*.sh' -print
        echo .ci/run
    } | LC_ALL=C sort -u)
fi
shellcheck=${SHELLCHECK:-shellcheck}

# Installed as the lock pins them, again when the lock changes.
js_tools=tools/javascript
if [[ ! -f $js_tools/node_modules/.package-lock.json || $js_tools/package-lock.json -nt $js_tools/node_modules/.package-lock.json ]]; then
    npm ci --ignore-scripts --no-audit --no-fund --silent --prefix "$js_tools" >&2
fi
prettier=("$js_tools/node_modules/.bin/prettier" --config "$js_tools/prettier.json")
eslint=("$js_tools/node_modules/.bin/eslint" --config "$js_tools/eslint.config.js")

if [[ ${1:-} == --fix ]]; then
    "$clang_format" -i "${sources[@]}"
    "$cmake_format" -i "${cmake_files[@]}"
    "${prettier[@]}" --log-level warn --write "${scripts[@]}"
    "${eslint[@]}" --fix "${scripts[@]}" || true
    echo "check-format: formatted ${#sources[@]} sources, ${#cmake_files[@]} CMake files" \
        "and ${#scripts[@]} scripts"
    exit 0
fi

status=0
# An unresolved merge leaves its conflict markers at the start of a line.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    if git grep -nI -E '^(<<<<<<<|>>>>>>>)( |$)' -- . ':!tools/check-format.sh' >&2; then
        echo "check-format: the files above hold merge-conflict markers" >&2
        status=1
    fi
fi
for file in "${cmake_files[@]}"; do
    if ! "$cmake_format" --check "$file" >/dev/null 2>&1; then
        echo "check-format: $file differs from .cmake-format.yaml:" >&2
        "$cmake_format" "$file" | diff -u "$file" - >&2 || true
        status=1
    fi
done

if ! "$clang_format" --dry-run --Werror "${sources[@]}"; then
    echo "check-format: sources differ from .clang-format" >&2
    status=1
fi
if ! "${prettier[@]}" --log-level warn --check "${scripts[@]}"; then
    echo "check-format: the scripts above differ from $js_tools/prettier.json" >&2
    status=1
fi
if ! "${eslint[@]}" "${scripts[@]}"; then
    echo "check-format: eslint finds the faults above ($js_tools/eslint.config.js)" >&2
    status=1
fi
if ! "$shellcheck" "${shell_scripts[@]}"; then
    echo "check-format: shellcheck notes the above (mend each, or disable it on its line" \
        "with the reason: # shellcheck disable=SCnnnn # why)" >&2
    status=1
fi
if ((status != 0)); then
    echo "check-format: tools/check-format.sh --fix formats them (shellcheck's notes are" \
        "mended by hand)" >&2
    exit 1
fi
echo "check-format: ${#sources[@]} sources, ${#cmake_files[@]} CMake files, ${#scripts[@]}" \
    "scripts and ${#shell_scripts[@]} shell scripts formatted as .clang-format," \
    ".cmake-format.yaml and prettier say, eslint and shellcheck clean"
