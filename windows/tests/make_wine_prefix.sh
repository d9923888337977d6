#!/usr/bin/env bash
# Makes the Wine prefix WINEPREFIX names, as the Windows programs' tests, benchmarks and
# screenshots run them: Wine 8's text layout crashes on Cyrillic in Liberation Sans, which Wine
# takes for Arial, MS Sans Serif, MS Shell Dlg and Tahoma, so in this prefix those are DejaVu
# Sans. Returns once Wine's server, and so the prefix, is done.
#   WINEPREFIX=DIR windows/tests/make_wine_prefix.sh
set -euo pipefail
: "${WINEPREFIX:?names the prefix to make}"
# No offer to download Mono or Gecko, which nothing here uses.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
# Wine as the tests start it (cmake/mingw-w64-x86_64.cmake says why).
wine=(setarch x86_64 -R /usr/lib/wine/wine64)

"${wine[@]}" wineboot -i
for face in Arial "MS Sans Serif" "MS Shell Dlg" Tahoma; do
    "${wine[@]}" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /t REG_SZ \
        /d "DejaVu Sans" /f
done
/usr/lib/wine/wineserver -w
