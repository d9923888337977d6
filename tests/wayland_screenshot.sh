#!/usr/bin/env bash
# Writes what the Wayland compositor that with_wayland.sh started shows on its output, as PNG.
#   tests/wayland_screenshot.sh FILE.png
set -euo pipefail

readonly target="$1"
case "${TAMRIN_TEST_WINDOW_MANAGER:-}" in
sway) grim -t png "$target" ;;
weston)
    # weston-screenshooter names its file itself, in the current folder.
    scratch="$(mktemp -d)"
    trap 'rm -rf "$scratch"' EXIT
    (cd "$scratch" && timeout 10 weston-screenshooter >/dev/null)
    mv "$scratch"/wayland-screenshot-*.png "$target"
    ;;
*)
    echo "no compositor of with_wayland.sh" >&2
    exit 2
    ;;
esac
