#!/usr/bin/env bash
# The programs in a browser: the site built as the README says (Debian's
# clang, lld and WASI libraries for wasm32-wasi, binaryen, xterm.js from
# npm), its size checked, and the browser tests run in Debian's chromium
# and firefox-esr (puppeteer-core from npm), side by side, against the
# screens the native test build expects; then the runtime's own tests in
# node. First the step copy the site's figures are built from, on its own
# fixture.
source "$(dirname "$0")/lane.sh"
tools/check-tmp.sh node --test tests/step_copy/step_copy_test.mjs
cmake --workflow --preset web

# The whole site but the editor's compiler (edit/compiler/, fetched only on
# the first Edit), each file gzipped as a server sends it: at most 1 MiB.
limit=$((1024 * 1024))
files=0
gzipped=0
while IFS= read -r -d '' file; do
    files=$((files + 1))
    gzipped=$((gzipped + $(gzip -9 -n -c "$file" | wc -c)))
done < <(find build-web/site -path build-web/site/edit/compiler -prune -o -type f -print0)
printf 'site: %d files, %d bytes (%d KiB) gzipped, limit %d KiB\n' \
    "$files" "$gzipped" $((gzipped / 1024)) $((limit / 1024))
((gzipped <= limit))

# The compiler's files as the first Edit fetches them where the browser
# suspends a module by itself (binaryen.js only where it does not), each as
# its brotli copy beside it: at most 18 MB.
compiler_limit=18000000
served=0
for file in build-web/site/edit/compiler/clang/* build-web/site/edit/compiler/{frame.tar,compiler.json}; do
    [[ $file == *.br ]] && continue
    served=$((served + $(wc -c <"$file.br")))
done
binaryen=$(wc -c <build-web/site/edit/compiler/binaryen.js.br)
printf 'compiler: %d bytes as served (brotli), limit %d; binaryen.js besides: %d\n' \
    "$served" "$compiler_limit" "$binaryen"
((served <= compiler_limit))

# The native test build's programs, which the runtime's tests compare the
# modules with, and the screens the browser tests expect.
test_build programs expected_screens

npm ci --ignore-scripts --no-audit --no-fund --prefix tests/web

# browser_tests ENGINE: every browser test in that engine (tests/web/browser.mjs
# reads FIGURES_BROWSER), checked to leave nothing in the temporary
# directory: the browser's profile and the server go with the tests, also
# when they fail.
browser_tests() {
    local status=0
    export FIGURES_BROWSER=$1
    tools/check-tmp.sh node tests/web/site_test.mjs build-web/site build-test/tests/expected_screens || status=1
    tools/check-tmp.sh node tests/web/step_test.mjs build-web/site build-test/tests/expected_screens build-test/bin || status=1
    tools/check-tmp.sh node tests/web/panel_test.mjs build-web/site || status=1
    tools/check-tmp.sh node tests/web/trace_table_test.mjs build-web/site || status=1
    tools/check-tmp.sh node tests/web/statement_step_test.mjs build-web/site build-test/tests/expected_screens build-test/bin || status=1
    tools/check-tmp.sh node tests/web/layout_test.mjs build-web/site || status=1
    tools/check-tmp.sh node tests/web/edit_test.mjs build-web/site build-test/tests/expected_screens build-test || status=1
    return "$status"
}
# The two engines side by side, each one's output shown whole when both
# have ended.
engines=(chromium firefox)
echo "the browser tests in ${engines[*]}, side by side (the output of each once both have ended)"
logs=build-web/browser-tests
rm -rf "$logs"
mkdir -p "$logs"
declare -A tests_of=()
for engine in "${engines[@]}"; do
    browser_tests "$engine" >"$logs/$engine.log" 2>&1 </dev/null &
    tests_of[$engine]=$!
done
failed=()
for engine in "${engines[@]}"; do
    status=0
    wait "${tests_of[$engine]}" || status=$?
    echo "== the browser tests in $engine"
    cat "$logs/$engine.log"
    echo "== the browser tests in $engine: $( ((status == 0)) && echo passed || echo FAILED)"
    ((status == 0)) || failed+=("$engine")
done
if ((${#failed[@]} > 0)); then
    echo "the browser tests FAILED in: ${failed[*]}" >&2
    exit 1
fi

node --test tests/web/runtime_test.mjs tests/web/stepper_test.mjs tests/web/outbox_test.mjs tests/web/trace_csv_test.mjs \
    tests/web/first_screen_test.mjs
