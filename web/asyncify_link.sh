#!/usr/bin/env bash
# Runs the page's link (the arguments) and fails it where Asyncify's list (asyncify_yielders.txt)
# has drifted from the program, which the page would otherwise only show at run time, when a run
# yields through a function left out of it:
# - the list names a function the linked program does not have (renamed, gone, or inlined into
#   its callers at the link's optimisation), of which Asyncify itself only warns;
# - a function that calls one of the page's yields directly is not on it: the same objects are
#   linked once more, with Asyncify's advice on what can reach a yield by direct calls (the
#   calls through std::function and the exception wrappers are the list's wildcards' part).
set -uo pipefail
log="$(mktemp)"
scratch="$(mktemp -d)"
trap 'rm -rf "$log" "$scratch"' EXIT
"$@" 2>"$log"
status=$?
cat "$log" >&2
[ "$status" -eq 0 ] || exit "$status"
if grep -q 'Asyncify onlylist contained a non-matching pattern' "$log"; then
    echo "error: web/asyncify_yielders.txt names functions the page does not have (above):" \
        "make it name those that can be on the stack at a yield" >&2
    exit 1
fi

# The advice link: the list's option replaced, the output in the scratch folder.
advice=() list=""
while [ $# -gt 0 ]; do
    case "$1" in
    -sASYNCIFY_ONLY=@*) list="${1#-sASYNCIFY_ONLY=@}"
        advice+=(-sASYNCIFY_ADVISE=1 -sASYNCIFY_IGNORE_INDIRECT=1) ;;
    -o) advice+=(-o "$scratch/advice.js"); shift ;;
    *) advice+=("$1") ;;
    esac
    shift
done
[ -n "$list" ] || exit 0
# One thread, so that the advice's lines do not run into each other.
BINARYEN_CORES=1 "${advice[@]}" >"$scratch/advice.log" 2>&1 || {
    cat "$scratch/advice.log" >&2
    exit 1
}
mapfile -t patterns < <(grep -v '^[[:space:]]*$' "$list")
missing=()
while IFS= read -r name; do
    # Binaryen writes "(", ")", "," and " " in names as \28, \29, \2c and \20.
    name="$(printf '%b' "$(sed 's/\\\([0-9a-f][0-9a-f]\)/\\x\1/g' <<<"$name")")"
    listed=false
    for pattern in "${patterns[@]}"; do
        # The list's only wildcard is "*"; a glob's other specials are taken as they stand.
        glob="$(sed 's/[][?\\]/\\&/g' <<<"$pattern")"
        # shellcheck disable=SC2053
        [[ "$name" == $glob ]] && listed=true && break
    done
    $listed || missing+=("$name")
done < <(sed -n 's/^\[asyncify\] \(.*\) can change the state due to .*/\1/p' "$scratch/advice.log")
if [ ${#missing[@]} -gt 0 ]; then
    echo "error: web/asyncify_yielders.txt leaves out functions that call a yield:" >&2
    printf '  %s\n' "${missing[@]}" >&2
    exit 1
fi
