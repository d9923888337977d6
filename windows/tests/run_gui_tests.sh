#!/usr/bin/env bash
# Runs the window tests under Wine against the Linux desktop's runs: the test program first
# notes the sizes its windows take on this screen (--probe), the native build's
# tamrin_web_reference then makes the desktop's runs at those sizes, and the tests compare.
#   run_gui_tests.sh TEST_PROGRAM REFERENCE_TOOL WORK_FOLDER [gtest arguments...]
# TAMRIN_WINE_COMMAND is how Wine is started (words split at spaces; default wine64). Needs a
# display with a window manager (the Windows build's test stage gives one).
set -euo pipefail

readonly program="$1" tool="$2" work="$3"
shift 3
read -r -a wine <<<"${TAMRIN_WINE_COMMAND:-/usr/lib/wine/wine64}"

if [ ! -x "$tool" ]; then
    echo "No native reference tool ($tool): configure with -DTAMRIN_NATIVE_BUILD_DIR=<native build>"
    exit 0
fi

rm -rf "$work"
mkdir -p "$work"
# Wine names the Unix root Z:.
windows_path() { echo "Z:${1//\//\\}"; }

"${wine[@]}" "$program" --probe "$(windows_path "$work")"
while IFS=$'\t' read -r -a fields; do
    name="${fields[0]}"
    QT_QPA_PLATFORM=offscreen "$tool" "${fields[@]:1}" --out "$work/$name" >"$work/$name.log" 2>&1 || {
        cat "$work/$name.log" >&2
        echo "the reference run $name failed" >&2
        exit 1
    }
done <"$work/cases.txt"

TAMRIN_WINDOWS_REFERENCE="$(windows_path "$work")" exec "${wine[@]}" "$program" "$@"
