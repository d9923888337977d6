#!/usr/bin/env bash
# Runs the page's link (the arguments) and fails it where Asyncify's list (asyncify_yielders.txt)
# names a function the linked program does not have: renamed, gone, or inlined into its callers
# at the link's optimisation. Asyncify only warns of such a name, and a list that has drifted
# from the program is how a function on the yield path comes to be left out of it, which the
# page would only show at run time, when a run yields through it.
set -uo pipefail
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
"$@" 2>"$log"
status=$?
cat "$log" >&2
[ "$status" -eq 0 ] || exit "$status"
if grep -q 'Asyncify onlylist contained a non-matching pattern' "$log"; then
    echo "error: web/asyncify_yielders.txt names functions the page does not have (above):" \
        "make it name those that can be on the stack at a yield" >&2
    exit 1
fi
