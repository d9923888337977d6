#!/usr/bin/env bash
# Whole runs of the Windows programs under Wine beside the Linux desktop's, taking turns, on one
# private Xvfb (1280 x 1024) with openbox; where the demonstrator's run spends its time under
# Wine (windows_run_bench, with and without the window's colour key, with and without the busy
# waits); and the executables' sizes (bench/README.md):
#   bench/windows_bench.sh [WINDOWS_BUILD_DIR [NATIVE_BUILD_DIR]]   default build-windows, build
# RUNS (default 5) rounds; each round runs Tamrin and TamrinCompact once under Wine and once
# natively, each just after a busy wait timed in the same way (busy_wait_bench.exe under Wine,
# run_bench busy-wait natively). Wine runs in a fresh prefix of its own, with the tests' font
# replacements. Prints one key=value line a run, then the table.
set -euo pipefail

cd "$(dirname "$0")/.."
readonly source_dir="$PWD"
readonly windows_build="$(realpath "${1:-build-windows}")"
readonly native_build="$(realpath "${2:-build}")"
readonly runs="${RUNS:-5}"
# Wine as the tests start it (cmake/mingw-w64-x86_64.cmake): Debian's has no preloader, and with
# address randomisation a start fails now and then.
readonly wine="setarch x86_64 -R /usr/lib/wine/wine64" wineserver=/usr/lib/wine/wineserver

if [ "${BENCH_ON_DISPLAY:-}" != 1 ]; then
    cmake --build "$windows_build" --target Tamrin TamrinCompact busy_wait_bench \
        windows_run_bench tamrin_windows_package
    cmake --build "$native_build" --target Tamrin TamrinCompact run_bench
    scratch="$(mktemp -d "$windows_build/bench-XXXXXX")"
    trap 'rm -rf "$scratch"' EXIT
    export WINEPREFIX="$scratch/wineprefix" WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all
    windows/tests/make_wine_prefix.sh >/dev/null 2>&1
    BENCH_ON_DISPLAY=1 BENCH_SCRATCH="$scratch" tests/support/with_xvfb.sh openbox "$0" "$@"
    exit
fi

readonly scratch="$BENCH_SCRATCH"
readonly results="$scratch/results.txt"
mkdir -p "$scratch/wine" "$scratch/linux"
record() { sed -u "s/^/$1 /" | tee -a "$results"; }
for round in $(seq "$runs"); do
    for kind in demonstrator compact; do
        [ "$kind" = demonstrator ] && exe=Tamrin || exe=TamrinCompact
        wait_now="$($wine "$windows_build/bench/busy_wait_bench.exe" | tr -d '\r')"
        /usr/bin/python3 bench/executable_run.py "$kind" "$windows_build/windows/$exe.exe" \
            "$scratch/wine" "$wine" | record "round=$round platform=wine $wait_now"
        wait_now="$("$native_build/bench/run_bench" busy-wait 2>/dev/null)"
        [ "$kind" = demonstrator ] && native="qt/Tamrin" || native="qt/TamrinCompact"
        /usr/bin/python3 bench/executable_run.py "$kind" "$native_build/$native" \
            "$scratch/linux" | record "round=$round platform=linux $wait_now"
    done
    for mode in "run keyed" "run unkeyed"; do
        (cd "$scratch/wine" && $wine "$windows_build/bench/windows_run_bench.exe" $mode) |
            tr -d '\r' | record "round=$round platform=wine program=in-process"
    done
done
"$wineserver" -w

echo
echo "Executables as handed out (stripped, in the zip and the installer), bytes:"
for file in "$windows_build"/windows-package/stage/*.exe "$windows_build"/windows-package/*.zip \
    "$windows_build"/windows-package/*-setup.exe; do
    printf '  %-32s %9s\n' "$(basename "$file")" "$(stat -c %s "$file")"
done
echo
/usr/bin/python3 - "$results" <<'PY'
import statistics, sys
FRAMES = 6284
rows = [dict(f.split("=", 1) for f in line.split()) for line in open(sys.argv[1])]
def spread(values, fmt):
    values = sorted(values)
    return f"{statistics.median(values):{fmt}} ({values[0]:{fmt}}–{values[-1]:{fmt}})"
print("| program | platform | run ÷ busy waits | run, s | busy wait, ms | start to window, s |")
print("|---|---|---|---|---|---|")
for program in ("demonstrator", "compact"):
    for platform in ("wine", "linux"):
        rs = [r for r in rows if r["program"] == f"{program}-executable" and r["platform"] == platform]
        if not rs:
            continue
        ratio = [float(r["run_s"]) / (FRAMES * float(r["busy_wait_ms"]) / 1e3) for r in rs]
        print(f"| {program} | {platform} | {spread(ratio, '.3f')} | "
              f"{spread([float(r['run_s']) for r in rs], '.2f')} | "
              f"{spread([float(r['busy_wait_ms']) for r in rs], '.3f')} | "
              f"{spread([float(r['window_s']) for r in rs], '.2f')} |")
print()
print("| Tamrin.exe in-process | run ÷ busy waits | run, s | median frame, ms | slow frames | their excess, ms |")
print("|---|---|---|---|---|---|")
for mode in ("run",):
    for window in ("keyed", "unkeyed"):
        rs = [r for r in rows if r.get("mode") == mode and r.get("window") == window]
        if not rs:
            continue
        ratio = spread([float(r["ratio"]) for r in rs], ".3f")
        print(f"| {mode}, {window} | {ratio} | "
              f"{spread([float(r['run_ms']) / 1e3 for r in rs], '.2f')} | "
              f"{spread([float(r['median_frame_ms']) for r in rs], '.3f')} | "
              f"{spread([float(r['slow_frames']) for r in rs], '.0f')} | "
              f"{spread([float(r['slow_excess_ms']) for r in rs], '.0f')} |")
PY
