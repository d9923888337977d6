#!/usr/bin/env bash
# Writes what the Wayland compositor that with_wayland.sh started shows on its output, as PNG.
#   qt/tests/wayland_screenshot.sh FILE.png
set -euo pipefail

readonly target="$1"
case "${TAMRIN_TEST_WINDOW_MANAGER:-}" in
# A screenshot that never comes fails after a minute, so that the test says what hung.
sway) timeout 60 grim -t png "$target" ;;
weston)
    # weston-screenshooter names its file itself, in the current folder.
    scratch="$(mktemp -d)"
    trap 'rm -rf "$scratch"' EXIT
    (cd "$scratch" && timeout 60 weston-screenshooter >/dev/null)
    mv "$scratch"/wayland-screenshot-*.png "$target"
    ;;
*)
    echo "no compositor of with_wayland.sh" >&2
    exit 2
    ;;
esac
