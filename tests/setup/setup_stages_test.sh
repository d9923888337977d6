#!/usr/bin/env bash
# Runs `scripts/setup.sh test` in a scratch copy of the project whose tools (apt, CMake, ctest,
# Emscripten, the private screen) are stand-ins that only note how they were called, and checks
# what a newcomer gets: each package asked for once, every stage run although an earlier one
# failed, one summary naming each stage and a failure status, and the Wine stage under a UTF-8
# locale whatever the caller's.
#   tests/setup/setup_stages_test.sh SOURCE_DIR
set -euo pipefail

readonly source_dir="${1:?usage: $0 SOURCE_DIR}"
# The script waits for Wine's server by its path, which no stand-in on PATH replaces.
if [ ! -x /usr/lib/wine/wineserver ]; then
    echo "needs Wine (/usr/lib/wine/wineserver): scripts/setup.sh test installs it"
    exit 77
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# The project: its set-up script, and stand-ins for the scripts it starts the screen with.
mkdir -p "$work/project/scripts" "$work/project/tests/support" "$work/project/windows/tests" \
    "$work/bin"
cp "$source_dir/scripts/setup.sh" "$work/project/scripts/"
cat >"$work/project/tests/support/with_xvfb.sh" <<'EOF'
#!/usr/bin/env bash
shift
exec "$@"
EOF
cat >"$work/project/windows/tests/make_wine_prefix.sh" <<'EOF'
#!/usr/bin/env bash
mkdir -p "$WINEPREFIX"
EOF
cat >"$work/project/scripts/check_reproducible.sh" <<'EOF'
#!/usr/bin/env bash
echo "check_reproducible.sh $*" >>"$CALLS"
EOF

# The tools: each notes its arguments (and the locale it sees) in calls.log; ctest fails for
# the build folder named by FAIL_CTEST_IN, and cmake's build for FAIL_BUILD_IN. sudo, which the
# script asks for installing when it does not run as root, runs the stand-in apt-get itself.
for tool in cmake emcmake apt-get dpkg-query ctest wineserver sudo; do
    cat >"$work/bin/$tool" <<'EOF'
#!/usr/bin/env bash
tool="$(basename "$0")"
echo "$tool $* [LC_ALL=${LC_ALL:-} LANG=${LANG:-}]" >>"$CALLS"
case "$tool" in
dpkg-query) exit 1 ;;  # nothing is installed
emcmake | sudo) exec "$@" ;;
ctest) [[ -n "${FAIL_CTEST_IN:-}" && " $* " == *" --test-dir $FAIL_CTEST_IN "* ]] && exit 8 ;;
cmake) [[ -n "${FAIL_BUILD_IN:-}" && " $* " == *" --build $FAIL_BUILD_IN "* ]] && exit 9 ;;
esac
exit 0
EOF
done
chmod +x "$work/bin/"* "$work/project/tests/support/"*.sh "$work/project/windows/tests/"*.sh \
    "$work/project/scripts/"*.sh

# Runs the test command with the caller's environment given as arguments; its output in
# out.log, its status in $status.
run_setup() {
    rm -f "$work/calls.log"
    status=0
    (cd "$work/project" && env -i PATH="$work/bin:$PATH" HOME="$work" CALLS="$work/calls.log" \
        TAMRIN_JOBS=1 "$@" bash scripts/setup.sh test) >"$work/out.log" 2>&1 || status=$?
}

expect_line() {  # pattern what
    grep -Eq -- "$1" "$work/out.log" || fail "$2; the output was:"$'\n'"$(cat "$work/out.log")"
}

# A fresh root's environment, no locale; the native tests fail.
run_setup FAIL_CTEST_IN=build
[ "$status" -ne 0 ] || fail "a failing stage gave status 0"
installing="$(grep '^Installing:' "$work/out.log" || true)"
[ -n "$installing" ] || fail "no Installing: line"
repeated="$(tr ' ' '\n' <<<"${installing#Installing: }" | sort | uniq -d | tr '\n' ' ')"
[ -z "$repeated" ] || fail "packages asked for twice: $repeated"
grep -q ' cmake ' <<<"$installing " || fail "cmake is not installed: $installing"
for folder in build-wasm build-windows; do
    grep -q "^ctest --test-dir $folder " "$work/calls.log" ||
        fail "the tests in $folder did not run after the native tests had failed"
done
expect_line '^=== Summary' "no summary"
expect_line '^  FAILED: +native tests' "the summary does not name the failed stage"
for stage in "web page" "native build" "Windows build and tests" "WebAssembly tests"; do
    expect_line "^  passed: +$stage\$" "the summary does not say that $stage passed"
done
expect_line '^  not run: sanitizer build and tests' "the summary leaves out the sanitizer stage"
expect_line '^  not run: fuzz targets' "the summary leaves out the fuzz stage"
grep -q '^ctest --test-dir build-windows .*LC_ALL=C.UTF-8' "$work/calls.log" ||
    fail "the Wine tests ran without a UTF-8 locale: $(grep 'build-windows' "$work/calls.log")"

# The caller's own locale, another character set, gives way for the Wine stage only.
run_setup LANG=C LC_ALL=POSIX CI=true
[ "$status" -eq 0 ] || fail "every stage passed, and still status $status: $(cat "$work/out.log")"
grep -q '^ctest --test-dir build-windows .*LC_ALL=C.UTF-8' "$work/calls.log" ||
    fail "the Wine tests kept the caller's locale: $(grep 'build-windows' "$work/calls.log")"
grep -q '^ctest --test-dir build .*LC_ALL=POSIX' "$work/calls.log" ||
    fail "the native tests did not keep the caller's locale"
for stage in "sanitizer build and tests" "fuzz targets" "reproducible builds"; do
    expect_line "^  passed: +$stage\$" "CI=true did not run $stage"
done

# A failed native build: what needs it is listed as not run, the rest still runs.
run_setup FAIL_BUILD_IN=build
[ "$status" -ne 0 ] || fail "a failed native build gave status 0"
expect_line '^  FAILED: +native build' "the summary does not name the failed build"
expect_line '^  not run: native tests' "the summary does not say the native tests did not run"
expect_line '^  not run: Windows build and tests' "the summary does not say the Windows stage did not run"
expect_line '^  passed: +WebAssembly tests$' "the WebAssembly tests did not run after a failed native build"
if grep -q '^ctest --test-dir build ' "$work/calls.log"; then
    fail "the native tests ran on a failed build"
fi

[ "$failures" -eq 0 ] && echo "setup.sh test: every stage, one summary, UTF-8 for Wine"
[ "$failures" -eq 0 ]
