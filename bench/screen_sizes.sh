#!/usr/bin/env bash
# Whole runs of the programs on screens of several sizes, under Xvfb (no window manager) and
# headless weston and sway, side by side for several builds. The builds take turns run by run on
# the same display server, so that the host's speed swings fall on all of them alike; each run is
# measured against the busy waits timed in it (run_bench run).
#   bench/screen_sizes.sh RUNS LABEL=RUN_BENCH [LABEL=RUN_BENCH ...]
# SIZES (default "1024x768 1920x1080 3840x2160"), SERVERS (default "xvfb weston sway") and
# PROGRAMS (default "demonstrator") choose what is run. Prints run_bench's key=value line per
# run, tagged with label, size and server; bench/summarize_runs.py turns them into medians and
# spreads.
set -euo pipefail

readonly runs="${1:?usage: $0 RUNS LABEL=RUN_BENCH...}"
shift
readonly builds=("$@")
read -r -a sizes <<<"${SIZES:-1024x768 1920x1080 3840x2160}"
read -r -a servers <<<"${SERVERS:-xvfb weston sway}"
read -r -a programs <<<"${PROGRAMS:-demonstrator}"
scratch="$(mktemp -d)"
chmod 755 "$scratch"
server=""
cleanup() {
    [ -n "$server" ] && kill "$server" 2>/dev/null
    wait 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

await() {
    for _ in $(seq 200); do
        [ -e "$1" ] && return 0
        sleep 0.05
    done
    echo "timed out waiting for $1" >&2
    exit 1
}

stop_server() {
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
    server=""
}

round() {
    local tags="$1"
    for _ in $(seq "$runs"); do
        for build in "${builds[@]}"; do
            for program in "${programs[@]}"; do
                "${build#*=}" run "$program" 2>/dev/null | sed "s/^/build=${build%%=*} $tags cores=all /"
            done
        done
    done
}

on_xvfb() {
    local size="$1"
    exec 3>"$scratch/display"
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 2>/dev/null &
    server=$!
    exec 3>&-
    await "$scratch/display"
    until [ -s "$scratch/display" ]; do sleep 0.05; done
    DISPLAY=":$(head -n1 "$scratch/display")" QT_QPA_PLATFORM=xcb round "size=$size server=xvfb"
    stop_server
    rm -f "$scratch/display"
}

on_weston() {
    local size="$1" runtime="$scratch/weston-$1"
    mkdir -m 700 "$runtime"
    # The desktop shell without its panel, as the tests start it: the window gets the output.
    printf '[shell]\npanel-position=none\nstartup-animation=none\nanimation=none\n' \
        >"$scratch/weston.ini"
    XDG_RUNTIME_DIR="$runtime" weston --config="$scratch/weston.ini" \
        --backend=headless-backend.so --use-pixman --width="${size%x*}" --height="${size#*x}" \
        --socket=bench --idle-time=0 >/dev/null 2>&1 &
    server=$!
    await "$runtime/bench"
    mkdir -m 700 "$scratch/client-$size"
    # Headless weston has no seat: Qt's text input would crash on the missing input device.
    XDG_RUNTIME_DIR="$scratch/client-$size" WAYLAND_DISPLAY="$runtime/bench" \
        QT_QPA_PLATFORM=wayland QT_IM_MODULE=none round "size=$size server=weston"
    stop_server
}

on_sway() {
    local size="$1" runtime="$scratch/sway-$1"
    command -v sway >/dev/null || return 0
    mkdir -m 700 "$runtime"
    printf 'output HEADLESS-1 resolution %s\ndefault_border none\n' "$size" >"$scratch/sway.cfg"
    chmod 644 "$scratch/sway.cfg"
    # sway refuses to run as root; as nobody, its socket is still open to root's clients.
    local as_nobody=()
    [ "$(id -u)" -eq 0 ] && chown 65534:65534 "$runtime" &&
        as_nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    "${as_nobody[@]}" env -i PATH="$PATH" HOME="$runtime" XDG_RUNTIME_DIR="$runtime" \
        WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        sway -c "$scratch/sway.cfg" >/dev/null 2>&1 &
    server=$!
    await "$runtime/wayland-1"
    sleep 0.5
    XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=wayland-1 QT_QPA_PLATFORM=wayland \
        round "size=$size server=sway"
    stop_server
}

for size in "${sizes[@]}"; do
    for name in "${servers[@]}"; do
        "on_$name" "$size"
    done
done
