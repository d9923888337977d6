#!/usr/bin/env bash
# Makes the Wine prefix WINEPREFIX names, as the Windows programs' tests, benchmarks and
# screenshots run them, and as a user on Linux runs them. Wine 8's text layout crashes on
# Cyrillic in Liberation Sans 2, which Wine takes for Arial, MS Sans Serif, MS Shell Dlg and
# Tahoma. In this prefix Arial is Liberation Sans 1 (fonts-liberation), which has Arial's widths
# and which Wine lays out, under a family name of its own so that Wine does not prefer the newer
# Liberation Sans 2 to it; the others are DejaVu Sans. Returns once Wine's server, and so the
# prefix, is done.
#   WINEPREFIX=DIR windows/tests/make_wine_prefix.sh
set -euo pipefail
: "${WINEPREFIX:?names the prefix to make}"
# No offer to download Mono or Gecko, which nothing here uses.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
# Wine as the tests start it (cmake/mingw-w64-x86_64.cmake says why).
wine=(setarch x86_64 -R /usr/lib/wine/wine64)
readonly liberation1=/usr/share/fonts/truetype/liberation stand_in="Tamrin Arial Stand-in"
for style in Regular Bold Italic BoldItalic; do
    [ -f "$liberation1/LiberationSans-$style.ttf" ] || {
        echo "no $liberation1/LiberationSans-$style.ttf: install fonts-liberation" >&2
        exit 1
    }
done

"${wine[@]}" wineboot -i
fonts="$WINEPREFIX/drive_c/windows/Fonts"
mkdir -p "$fonts"
for style in Regular Bold Italic BoldItalic; do
    python3 "$(dirname "$0")/rename_font_family.py" "$liberation1/LiberationSans-$style.ttf" \
        "$fonts/TamrinArialStandIn-$style.ttf" "Liberation Sans" "$stand_in"
done
"${wine[@]}" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v Arial /t REG_SZ /d "$stand_in" /f
for face in "MS Sans Serif" "MS Shell Dlg" Tahoma; do
    "${wine[@]}" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /t REG_SZ \
        /d "DejaVu Sans" /f
done
/usr/lib/wine/wineserver -w
