#!/usr/bin/env bash
# Makes the README's pictures: each program during a run and the demonstrator's picture file.
# Runs the programs on a private Xvfb screen of 1280 x 1024 with openbox as the window manager
# (tests/support/with_xvfb.sh), types into them with xdotool and photographs the screen with
# ImageMagick's import.
#   scripts/screenshots.sh [BUILD_DIR]      the programs from BUILD_DIR (default build/)
# Writes docs/tamrin-run.png, docs/tamrin-compact-run.png and docs/tamrin-picture.png.
# Needs: xvfb openbox xdotool imagemagick (Debian packages).
set -euo pipefail

cd "$(dirname "$0")/.."
readonly build_dir="${1:-build}"
readonly out_dir="docs"
readonly tamrin="$build_dir/qt/Tamrin"
readonly compact="$build_dir/qt/TamrinCompact"
# Into the run, in seconds: far enough for a good part of the family to show.
readonly shot_delay="${TAMRIN_SHOT_DELAY:-2.5}"

for tool in Xvfb openbox xdotool import convert; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool is missing: apt-get install xvfb openbox xdotool imagemagick" >&2
        exit 1
    fi
done
for program in "$tamrin" "$compact"; do
    if [ ! -x "$program" ]; then
        echo "$program is missing: build first (scripts/setup.sh start, or cmake --build)" >&2
        exit 1
    fi
done
mkdir -p "$out_dir"
out_dir_abs="$(cd "$out_dir" && pwd)"
tamrin_abs="$(cd "$(dirname "$tamrin")" && pwd)/Tamrin"
compact_abs="$(cd "$(dirname "$compact")" && pwd)/TamrinCompact"

# The screen is a private one of the test harness's: it starts Xvfb and openbox, runs this
# script again on them, and ends them afterwards (and with them any program left running).
if [ -z "${TAMRIN_SCREENSHOTS_SCREEN:-}" ]; then
    TAMRIN_SCREENSHOTS_SCREEN=1 exec tests/support/with_xvfb.sh openbox "$(pwd)/scripts/screenshots.sh" "$@"
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The programs speak Russian; fonts and input must not depend on the caller's locale.
export LANG=C.UTF-8 LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb
unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR

# The id of the visible top-level window of process $1 (class $2), once it is mapped; when none
# comes, what the program wrote to $3, and the script fails.
window_of() {
    local window
    window="$(timeout 30 xdotool search --sync --onlyvisible --pid "$1" --class "$2" | head -n1)"
    if [ -z "$window" ]; then
        echo "$2 showed no window. What it said:" >&2
        cat "$3" >&2
        exit 1
    fi
    echo "$window"
}

shoot() {
    import -window root "$1"
    echo "wrote $1"
}

# Tamrin: erasing off, so that the triangles pile up and their envelope, the ellipse, appears.
cd "$work"
"$tamrin_abs" >"$work/tamrin.log" 2>&1 &
tamrin_pid=$!
window="$(window_of "$tamrin_pid" Tamrin "$work/tamrin.log")"
sleep 1
xdotool mousemove --window "$window" 40 152 click 1  # the check box "Стирать"
xdotool mousemove --window "$window" 40 130 click 1  # the edit
xdotool type --delay 50 "0,5"
xdotool key Return
sleep "$shot_delay"
shoot "$work/tamrin-run.png"
for _ in $(seq 300); do
    [ -s "F_0,5.bmp" ] && break
    sleep 0.1
done
[ -s "F_0,5.bmp" ] || {
    echo "Tamrin wrote no picture file" >&2
    exit 1
}
sleep 0.5
xdotool mousemove --window "$window" 40 100 click 1  # Button2 ends the program
wait "$tamrin_pid" || true

# TamrinCompact: a framed window, maximised by openbox; its runs always erase.
"$compact_abs" >"$work/compact.log" 2>&1 &
compact_pid=$!
window="$(window_of "$compact_pid" TamrinCompact "$work/compact.log")"
sleep 1
xdotool mousemove --window "$window" 900 10 click 1  # the edit
xdotool type --delay 50 "0,5"
xdotool mousemove --window "$window" 996 12 click 1  # "V"
sleep "$shot_delay"
shoot "$work/tamrin-compact-run.png"
kill "$compact_pid"

# Into the README: the screens in a palette of 64 colours (a third of the size, the same to the
# eye), the picture file cut to the figure.
cd - >/dev/null
for shot in tamrin-run tamrin-compact-run; do
    convert "$work/$shot.png" +dither -colors 64 -strip "PNG8:$out_dir_abs/$shot.png"
done
convert "$work/F_0,5.bmp" -trim +repage -bordercolor white -border 12 -strip \
    "$out_dir_abs/tamrin-picture.png"
ls -l "$out_dir_abs"/tamrin-*.png
