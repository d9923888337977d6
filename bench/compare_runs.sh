#!/usr/bin/env bash
# Whole runs of both programs, side by side for several builds, on every platform a user may
# have: offscreen, Xvfb (no window manager) and Wayland (sway, headless), each on all cores and
# confined with its display server to two cores, as on a small machine. The builds take turns
# run by run, so that the host's speed swings fall on all of them alike.
#   bench/compare_runs.sh RUNS LABEL=RUN_BENCH [LABEL=RUN_BENCH ...]
# BENCH_MODE=present times single presents in the middle of a run instead of whole runs.
# Prints one key=value line per run, tagged with label, platform and cores; bench/summarize_runs.py
# turns them into medians and spreads.
set -euo pipefail

readonly runs="${1:?usage: $0 RUNS LABEL=RUN_BENCH...}"
readonly mode="${BENCH_MODE:-run}"
shift
readonly source_dir="$(cd "$(dirname "$0")/.." && pwd)"
readonly offscreen_config="$source_dir/qt/tests/data/offscreen-1280x1024.json"
scratch="$(mktemp -d)"
chmod 755 "$scratch"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

await() {
    for _ in $(seq 100); do
        [ -e "$1" ] && return 0
        sleep 0.1
    done
    echo "timed out waiting for $1" >&2
    exit 1
}

# Runs every build RUNS times in turn, under the given prefix (taskset or nothing).
round() {
    local tags="$1"
    shift
    for _ in $(seq "$runs"); do
        for build in "${builds[@]}"; do
            for program in compact demonstrator; do
                "$@" "${build#*=}" "$mode" "$program" 2>/dev/null | sed "s/^/build=${build%%=*} $tags /"
            done
        done
    done
}

builds=("$@")
for cores in all 0,1; do
    pin=()
    [ "$cores" = all ] || pin=(taskset -c "$cores")

    QT_QPA_PLATFORM="offscreen:configfile=$offscreen_config" round "cores=$cores" "${pin[@]}"

    exec 3>"$scratch/display"
    "${pin[@]}" Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null &
    xvfb=$!
    pids+=("$xvfb")
    exec 3>&-
    await "$scratch/display"
    sleep 0.5
    DISPLAY=":$(head -n1 "$scratch/display")" QT_QPA_PLATFORM=xcb round "cores=$cores" "${pin[@]}"
    kill "$xvfb"
    rm -f "$scratch/display"

    if command -v sway >/dev/null; then
        # sway refuses to run as root; as nobody, its socket is still open to root's clients.
        runtime="$scratch/sway-$cores"
        mkdir -m 700 "$runtime"
        printf 'output HEADLESS-1 resolution 1280x1024\ndefault_border none\n' >"$scratch/sway.cfg"
        as_nobody=()
        [ "$(id -u)" -eq 0 ] && chown 65534:65534 "$runtime" &&
            as_nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups)
        "${pin[@]}" "${as_nobody[@]}" env -i PATH="$PATH" HOME="$runtime" XDG_RUNTIME_DIR="$runtime" \
            WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
            sway -c "$scratch/sway.cfg" >/dev/null 2>&1 &
        sway=$!
        pids+=("$sway")
        await "$runtime/wayland-1"
        sleep 0.5
        XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=wayland-1 QT_QPA_PLATFORM=wayland \
            round "cores=$cores" "${pin[@]}"
        kill "$sway"
    fi
done
