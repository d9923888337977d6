#!/usr/bin/env bash
# Says what a long test entry runs, on the output of whoever started ctest, which hands over the
# descriptor TAMRIN_PROGRESS_FD (scripts/setup.sh does): ctest shows a test's own output only once
# it has ended. Sourced, it defines announce TEXT...; run, it announces and runs a command:
#   tests/support/announce.sh TEXT command [arguments...]

announce() {
    [ -n "${TAMRIN_PROGRESS_FD:-}" ] || return 0
    { echo "    $*" >&"$TAMRIN_PROGRESS_FD"; } 2>/dev/null || true
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    set -euo pipefail
    announce "$1"
    shift
    exec "$@"
fi
