#!/usr/bin/env bash
# Runs a command as a client of a private headless Wayland compositor with one 1280 x 1024
# output: weston (Qt draws the window frames) or sway (the compositor draws them).
# Exits 77 (the test is skipped) when the compositor or a tool the tests use with it is not
# installed.
#   qt/tests/with_wayland.sh weston|sway command [arguments...]
# TAMRIN_TEST_WINDOW_MANAGER names the compositor for the command, TAMRIN_TEST_COMPOSITOR_PID its
# process; TAMRIN_TEST_SCREENSHOT is a command that writes a screenshot of the whole output as
# PNG to the file named after it. Under sway, SWAYSOCK lets the command's swaymsg change the
# output (HEADLESS-1), and TAMRIN_TEST_OUTPUT_SCALE, if set, is the output's scale at the start.
set -euo pipefail

readonly compositor="${1:-}"
shift || true
case "$compositor" in
weston) tools=(weston weston-screenshooter setsid) ;;
# wtype types on sway's virtual keyboard.
sway) tools=(sway grim setpriv setsid wtype) ;;
*)
    echo "usage: $0 weston|sway command [arguments...]" >&2
    exit 2
    ;;
esac
# shellcheck source=private_servers.sh
source "$(dirname "$0")/../../tests/support/private_servers.sh"
chmod 0755 "$scratch"

# Waits for the compositor's socket to appear in the runtime folder; sets socket to its name.
await_socket() {
    for _ in $(seq $((await_seconds * 20))); do
        for path in "$runtime"/wayland-* "$runtime/$socket"; do
            if [ -S "$path" ]; then
                socket="$(basename "$path")"
                return 0
            fi
        done
        sleep 0.05
    done
    echo "timed out waiting for $1; its log:" >&2
    cat "$scratch"/*.log >&2 || true
    exit 1
}

# The compositor's own folder, private to whoever runs it.
runtime="$scratch/runtime"
mkdir -m 0700 "$runtime"
# Unique among compositors started at the same time (ctest runs tests in parallel).
socket="tamrin-$$-$RANDOM"

start_weston() {
    # The desktop shell without its panel: the whole output is the windows' area. (The kiosk
    # shell never maps a window where there is no seat.) --debug lets weston-screenshooter in.
    # No fading in or out either: a screenshot shows the windows as they are.
    cat >"$scratch/weston.ini" <<'INI'
[shell]
panel-position=none
background-color=0xff204080
startup-animation=none
animation=none
close-animation=none
INI
    XDG_RUNTIME_DIR="$runtime" setsid weston --config="$scratch/weston.ini" \
        --backend=headless-backend.so --use-pixman --width=1280 --height=1024 \
        --socket="$socket" --idle-time=0 --debug >"$scratch/weston.log" 2>&1 &
    pids+=($!)
}

start_sway() {
    # sway refuses to run as root: run it as nobody, in a runtime folder nobody owns. The
    # socket stays open to the root client.
    local user=() uid
    uid="$(id -u)"
    if [ "$uid" -eq 0 ]; then
        uid=65534
        user=(setpriv "--reuid=$uid" "--regid=$uid" --clear-groups)
        chown 65534:65534 "$runtime"
    fi
    # sway tiles every window and frames every tiled one, whatever the client asks (it honours a
    # request for no frame only on floating windows); a user gives Tamrin's borderless window
    # a rule, as docs/desktop.md says.
    cat >"$scratch/sway.config" <<EOF
output HEADLESS-1 resolution 1280x1024 scale ${TAMRIN_TEST_OUTPUT_SCALE:-1}
for_window [app_id="^invalid.tamrin.Tamrin\$"] border none
EOF
    chmod 0644 "$scratch/sway.config"
    setsid env -i PATH="$PATH" HOME="$runtime" XDG_RUNTIME_DIR="$runtime" \
        WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        "${user[@]}" sway -c "$scratch/sway.config" >"$scratch/sway.log" 2>&1 &
    pids+=($!)
    # setsid, env and setpriv replace themselves with sway: the process is sway's, and so is its
    # IPC socket's name.
    export SWAYSOCK="$runtime/sway-ipc.$uid.$!.sock"
}

# The tests stop the compositor (SIGSTOP) for a while. In a session of its own, it is never
# in a process group left without a parent while it is stopped, which the kernel ends with
# SIGHUP.
"start_$compositor"
# sway names its socket itself; the runtime folder is private, so it is the only one there.
await_socket "$compositor"
# sway killed before it has set its output up can hang on its way out: the command starts
# once sway answers for its output.
if [ "$compositor" = sway ]; then
    for _ in $(seq $((await_seconds * 20))); do
        swaymsg -t get_outputs 2>/dev/null | grep -q HEADLESS-1 && break
        sleep 0.05
    done
    swaymsg -t get_outputs 2>/dev/null | grep -q HEADLESS-1 || {
        echo "sway never set its output up; its log:" >&2
        cat "$scratch/sway.log" >&2
        exit 1
    }
fi

# The client's runtime folder is its own (Qt wants one its user owns); it finds the
# compositor by the socket's full path.
mkdir -m 0700 "$scratch/client"
export XDG_RUNTIME_DIR="$scratch/client" WAYLAND_DISPLAY="$runtime/$socket" QT_QPA_PLATFORM=wayland
# Headless weston has no seat: Qt's text input would crash on the missing input device.
export QT_IM_MODULE=none
export TAMRIN_TEST_WINDOW_MANAGER="$compositor" TAMRIN_TEST_COMPOSITOR_PID="${pids[0]}"
export TAMRIN_TEST_SCREENSHOT="$(cd "$(dirname "$0")" && pwd)/wayland_screenshot.sh"
unset DISPLAY QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS

announce "${*##*/} on $compositor"
"$@"
