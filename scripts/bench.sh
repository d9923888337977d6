#!/usr/bin/env bash
# Builds and runs every benchmark, one at a time, and prints a results table (bench/README.md):
#   scripts/bench.sh [BUILD_DIR]      default: build (configured like scripts/setup.sh if new)
# BENCH_REPEATS (default 5) sets how many full runs each program gets on each platform.
# Under Xvfb, openbox manages the windows when it is installed, so that they can be maximised;
# with xdotool too, the programs' own executables get full runs as well.
set -euo pipefail

cd "$(dirname "$0")/.."
readonly source_dir="$PWD"
readonly build_dir="$(realpath -m "${1:-build}")"
readonly repeats="${BENCH_REPEATS:-5}"
readonly offscreen_config="$source_dir/qt/tests/data/offscreen-1280x1024.json"

if [ ! -f "$build_dir/CMakeCache.txt" ]; then
    cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build_dir" --target frame_bench picture_bench run_bench Tamrin TamrinCompact

scratch="$(mktemp -d "$build_dir/bench-XXXXXX")"
xvfb_pid=""
wm_pid=""
cleanup() {
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT
readonly results="$scratch/results.txt"
readonly bench="$build_dir/bench"

# The warnings Qt prints on every start (no XDG_RUNTIME_DIR, no masks offscreen) are noise here.
quietly() { "$@" 2>>"$scratch/stderr.txt"; }
# Tags each line of results with what the driver cannot see, keeps it and shows it.
record() { sed -u "s/^/$1 /" | tee -a "$results"; }

echo "== 1. Frame drawing, canvas against QPainter"
"$bench/frame_bench" --benchmark_repetitions="$repeats" --benchmark_display_aggregates_only=true \
    --benchmark_out="$scratch/frame.json" --benchmark_out_format=json >/dev/null

echo "== 4. Picture file, 1920 x 1080, against one write()"
(cd "$scratch" && "$bench/picture_bench" --benchmark_repetitions="$repeats" \
    --benchmark_display_aggregates_only=true --benchmark_out="$scratch/picture.json" \
    --benchmark_out_format=json >/dev/null)

echo "== 2, 3, 5. Full runs on the offscreen platform"
for program in demonstrator compact; do
    for _ in $(seq "$repeats"); do
        QT_QPA_PLATFORM="offscreen:configfile=$offscreen_config" \
            quietly "$bench/run_bench" run "$program" | record wm=none
    done
    QT_QPA_PLATFORM="offscreen:configfile=$offscreen_config" \
        quietly "$bench/run_bench" present "$program" | record wm=none
done

echo "== 2, 3, 5. Full runs and start-up under Xvfb"
exec 3>"$scratch/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 2>>"$scratch/stderr.txt" &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 50); do
    [ -s "$scratch/display" ] && break
    sleep 0.1
done
export DISPLAY=":$(cat "$scratch/display")"
export QT_QPA_PLATFORM=xcb
quietly "$bench/run_bench" startup $((repeats * 4)) | record wm=none
wm=none
if command -v openbox >/dev/null; then
    openbox >/dev/null 2>&1 &
    wm_pid=$!
    wm=openbox
    sleep 1
    quietly "$bench/run_bench" startup $((repeats * 4)) | record wm=openbox
fi
for program in demonstrator compact; do
    for _ in $(seq "$repeats"); do
        quietly "$bench/run_bench" run "$program" | record "wm=$wm"
    done
    quietly "$bench/run_bench" present "$program" | record "wm=$wm"
done
# The executables as linked: the busy wait's loop may sit differently in memory from run_bench's.
if command -v xdotool >/dev/null && [ "$wm" = openbox ]; then
    mkdir -p "$scratch/executable"
    for program in demonstrator:qt/Tamrin compact:qt/TamrinCompact; do
        for _ in $(seq "$repeats"); do
            wait_now="$(quietly "$bench/run_bench" busy-wait)"
            /usr/bin/python3 "$source_dir/bench/executable_run.py" "${program%%:*}" \
                "$build_dir/${program#*:}" "$scratch/executable" | record "wm=$wm $wait_now"
        done
    done
fi

echo
/usr/bin/python3 "$source_dir/bench/summarize.py" "$scratch/frame.json" "$scratch/picture.json" \
    "$results"

# The web pages, where they are built (scripts/setup.sh web or test) and chromium is installed.
if [ -f "$source_dir/build-web/page/tamrin.html" ] && [ -x /usr/bin/chromium ]; then
    echo
    echo "== Web pages in headless Chromium"
    RUNS="$repeats" /usr/bin/python3 "$source_dir/bench/web_bench.py" "$source_dir/build-web"
fi
