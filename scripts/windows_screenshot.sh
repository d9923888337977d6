#!/usr/bin/env bash
# Makes docs/windows.md's picture of the Windows demonstrator: Tamrin.exe under Wine on a private
# Xvfb screen of 1280 x 1024 with openbox, a run for 0,5 with Стирать off, typed and clicked with
# xdotool, the screen taken by ImageMagick's import during the run.
#   scripts/windows_screenshot.sh [WINDOWS_BUILD_DIR]    default build-windows (setup.sh windows)
# Writes docs/tamrin-windows-run.png. Wine runs in a fresh prefix of its own, with Arial taken
# by the stand-in windows/tests/make_wine_prefix.sh gives it (Wine 8's text layout crashes on Cyrillic in
# Liberation Sans 2).
set -euo pipefail

cd "$(dirname "$0")/.."
readonly windows_build="$(realpath "${1:-build-windows}")"
# Wine as the tests start it (cmake/mingw-w64-x86_64.cmake): Debian's has no preloader, and with
# address randomisation a start fails now and then.
readonly wine="setarch x86_64 -R /usr/lib/wine/wine64" wineserver=/usr/lib/wine/wineserver
# Into the run, in seconds: far enough for a good part of the family to show.
readonly shot_delay="${TAMRIN_SHOT_DELAY:-1.5}"
export WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all

if [ -z "${TAMRIN_SCREENSHOTS_SCREEN:-}" ]; then
    [ -f "$windows_build/windows/Tamrin.exe" ] || {
        echo "no $windows_build/windows/Tamrin.exe: run scripts/setup.sh windows first" >&2
        exit 1
    }
    work="$(mktemp -d)"
    trap 'rm -rf "$work"' EXIT
    export WINEPREFIX="$work/wineprefix"
    windows/tests/make_wine_prefix.sh >/dev/null 2>&1
    TAMRIN_SCREENSHOTS_SCREEN=1 TAMRIN_WORK="$work" tests/support/with_xvfb.sh openbox "$0" "$@"
    exit
fi

mkdir -p docs "$TAMRIN_WORK/run"
(cd "$TAMRIN_WORK/run" && exec $wine "$windows_build/windows/Tamrin.exe") &
window="$(xdotool search --sync --onlyvisible --name "Эллипс" | head -1)"
xdotool windowactivate --sync "$window"
xdotool mousemove --window "$window" 40 152 click 1  # the check box "Стирать"
xdotool mousemove --window "$window" 40 130 click 1  # the edit
xdotool type --delay 60 "0,5"
xdotool key Return
sleep "$shot_delay"
import -window root docs/tamrin-windows-run.png
xdotool key Escape
"$wineserver" -k
echo "wrote docs/tamrin-windows-run.png"
