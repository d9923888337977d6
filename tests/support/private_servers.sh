# Sourced by with_xvfb.sh and with_wayland.sh: what running a command on private servers takes.
# Exits 77 (the test is skipped) when one of the tools named in the array `tools` is missing;
# then makes a scratch folder, and removes it and ends every process in `pids` on exit.
# A server's start is awaited for up to a minute: on a loaded machine it can take that long, and
# only one that never starts ends the wait.
readonly await_seconds=60

for tool in "${tools[@]}"; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool is not installed" >&2
        exit 77
    fi
done

scratch="$(mktemp -d)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

# shellcheck source=announce.sh
source "$(dirname "${BASH_SOURCE[0]}")/announce.sh"
