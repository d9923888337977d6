#!/usr/bin/env bash
# Runs a command on a private Xvfb screen of 1280 x 1024, either with no window manager at all,
# with openbox managing the windows, or with openbox and the compositor xcompmgr, which keeps
# every window's contents. Exits 77 (the test is skipped) when a program it needs is missing.
#   tests/support/with_xvfb.sh none|openbox|openbox+xcompmgr command [arguments...]
# TAMRIN_TEST_WINDOW_MANAGER names the set-up for the command. With xcompmgr, the program
# x11_await_compositing (built with the tests, found beside the command unless
# TAMRIN_X11_AWAIT_COMPOSITING names it) tells when the compositor has taken over.
set -euo pipefail

readonly wm="${1:-}"
shift || true
# xdotool sends the tests' clicks through the X server.
case "$wm" in
none) tools=(Xvfb xdotool) ;;
openbox) tools=(Xvfb xdotool openbox) ;;
openbox+xcompmgr) tools=(Xvfb xdotool openbox xcompmgr) ;;
*)
    echo "usage: $0 none|openbox|openbox+xcompmgr command [arguments...]" >&2
    exit 2
    ;;
esac
# shellcheck source=private_servers.sh
source "$(dirname "$0")/private_servers.sh"

# Waits for a file to appear with something in it.
await() {
    for _ in $(seq $((await_seconds * 20))); do
        [ -s "$1" ] && return 0
        sleep 0.05
    done
    echo "timed out waiting for $2" >&2
    exit 1
}

# A free display number, chosen by the server itself.
exec 3>"$scratch/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 2>"$scratch/xvfb.log" &
pids+=($!)
exec 3>&-
await "$scratch/display" Xvfb
export DISPLAY=":$(head -n1 "$scratch/display")"
unset WAYLAND_DISPLAY QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS
export QT_QPA_PLATFORM=xcb

if [ "$wm" != none ]; then
    # It runs the start-up command once it manages the screen.
    openbox --startup "sh -c 'echo ready >$scratch/wm'" >"$scratch/wm.log" 2>&1 &
    pids+=($!)
    await "$scratch/wm" openbox
fi

if [ "$wm" = openbox+xcompmgr ]; then
    await_compositing="${TAMRIN_X11_AWAIT_COMPOSITING:-$(dirname "${1:-.}")/x11_await_compositing}"
    [ -x "$await_compositing" ] || {
        echo "no $await_compositing: name it in TAMRIN_X11_AWAIT_COMPOSITING" >&2
        exit 1
    }
    xcompmgr >"$scratch/compositor.log" 2>&1 &
    pids+=($!)
    # Its own window and the compositing manager's selection come before it redirects the
    # windows: only a window whose contents are its own shows that it has.
    "$await_compositing" "$await_seconds" || {
        cat "$scratch/compositor.log" >&2
        exit 1
    }
fi

export TAMRIN_TEST_WINDOW_MANAGER="$wm"
announce "${*##*/} on Xvfb ($wm)"
"$@"
