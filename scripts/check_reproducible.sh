#!/usr/bin/env bash
# Builds what a user downloads twice from the same commit and compares the bytes:
#   deb      scripts/setup.sh package: the Debian package
#   windows  scripts/setup.sh windows: the Windows zip and installer
#   web      scripts/setup.sh web: every file of the page's folder
# The two builds differ as a verifier's build may differ from ours: the second runs in another
# clone at another path, with other build-folder names, with the clock a day ahead (faketime), as
# another user (nobody, when this runs as root), with LANG set (the first has none), in another
# time zone and umask, with another HOME. Each file that differs is named, with the members that
# differ inside a package, and diffoscope (where installed) says how.
#   scripts/check_reproducible.sh [deb|windows|web|all]...     all when none is given
# The commit built is HEAD, with the work tree's uncommitted changes on top (new files too, but
# not those .gitignore names).
# TAMRIN_JOBS is passed on to the builds; TAMRIN_REPRODUCIBLE_KEEP=1 keeps the clones, logs and
# reports, which a failure keeps anyway. Needs git and faketime; diffoscope is optional.
set -euo pipefail

repo="$(cd "$(dirname "$0")/.." && pwd)"
readonly repo

usage() {
    echo "usage: $0 [deb|windows|web|all]..." >&2
    exit 2
}

kinds=()
for argument in "$@"; do
    case "$argument" in
    deb | windows | web) kinds+=("$argument") ;;
    all) kinds+=(deb windows web) ;;
    *) usage ;;
    esac
done
[ ${#kinds[@]} -gt 0 ] || kinds=(deb windows web)
mapfile -t kinds < <(printf '%s\n' "${kinds[@]}" | awk '!seen[$0]++')

for tool in git faketime; do
    command -v "$tool" >/dev/null || {
        echo "$tool is missing: apt-get install $tool" >&2
        exit 1
    }
done

work="$(mktemp -d "${TMPDIR:-/tmp}/tamrin-reproducible.XXXXXX")"
readonly work
# The other user has to reach the second clone through this folder.
chmod 755 "$work"
passed=0
failed=0
finish() {
    if [ "$failed" -eq 0 ] && [ "$passed" -gt 0 ] && [ "${TAMRIN_REPRODUCIBLE_KEEP:-}" != 1 ]; then
        rm -rf "$work"
    else
        echo "The clones, build logs and reports are kept in $work"
    fi
}
trap finish EXIT

commit="$(git -C "$repo" rev-parse HEAD)"
readonly commit
readonly patch="$work/uncommitted.patch"
# The work tree against HEAD, new files included (those .gitignore leaves), through an index of
# this script's own, so that the repository's is left alone.
GIT_INDEX_FILE="$work/index" git -C "$repo" read-tree HEAD
GIT_INDEX_FILE="$work/index" git -C "$repo" add -A
GIT_INDEX_FILE="$work/index" git -C "$repo" diff --cached --binary HEAD >"$patch"
if [ -s "$patch" ]; then
    echo "Building $commit with the work tree's uncommitted changes"
else
    echo "Building $commit"
fi

# The second build's user.
as_other=()
other_user="$(id -un)"
if [ "$(id -u)" -eq 0 ]; then
    other_user=nobody
    as_other=(setpriv --reuid="$other_user" --regid="$(id -g "$other_user")" --clear-groups)
else
    echo "NOTE: not root, so both builds run as $other_user (as root the second runs as nobody)"
fi

# The second build's locale: a comma-decimal one with its own collation where it can be made.
second_locale=(LANG=C.UTF-8)
if command -v localedef >/dev/null; then
    mkdir -p "$work/locales"
    # localedef exits with 1 for mere warnings, having written the locale all the same.
    localedef -i ru_RU -f UTF-8 "$work/locales/ru_RU.UTF-8" >/dev/null 2>&1 || true
    if [ -e "$work/locales/ru_RU.UTF-8/LC_NUMERIC" ]; then
        chmod -R a+rX "$work/locales"
        second_locale=(LOCPATH="$work/locales" LANG=ru_RU.UTF-8)
    fi
fi

readonly first="$work/first/tamrin"
readonly second="$work/elsewhere/second-clone/tamrin-again"
echo "first build:  $first, user $(id -un), no LANG, the system's time zone, umask 022, the clock"
echo "second build: $second, user $other_user, ${second_locale[*]: -1}, TZ=Asia/Tehran," \
    "umask 002, the clock a day ahead, other build-folder names"

# A clone of exactly the commit, with the uncommitted changes.
make_clone() {
    local dir="$1"
    mkdir -p "$dir"
    git init -q "$dir"
    git -C "$dir" fetch -q "$repo" HEAD
    git -C "$dir" checkout -q --detach FETCH_HEAD
    if [ -s "$patch" ]; then
        git -C "$dir" apply --whitespace=nowarn "$patch"
    fi
}

make_clone "$first"
make_clone "$second"
mkdir -p "$work/home-first" "$work/home-second"
if [ ${#as_other[@]} -gt 0 ]; then
    chown -R "$other_user:$(id -gn "$other_user")" "$work/elsewhere" "$work/home-second"
fi

# The build folders each side's set-up command uses.
build_dir_of() { [ "$1" = first ] && echo build || echo out; }
package_dir_of() { [ "$1" = first ] && echo build-package || echo out-package; }

# Builds one kind of artefact on one side; its output goes to a log, shown if it fails.
build() {
    local side="$1" kind="$2" dir action
    case "$kind" in
    deb) action=package ;;
    windows) action=windows ;;
    web) action=web ;;
    esac
    local variables=(PATH="$PATH" TAMRIN_JOBS="${TAMRIN_JOBS:-$(nproc)}"
        TAMRIN_BUILD_DIR="$(build_dir_of "$side")" TAMRIN_PACKAGE_DIR="$(package_dir_of "$side")")
    local user=() clock=() mask=022
    if [ "$side" = first ]; then
        dir="$first"
        variables+=(HOME="$work/home-first" USER="$(id -un)")
    else
        dir="$second"
        variables+=(HOME="$work/home-second" USER="$other_user" TZ=Asia/Tehran
            "${second_locale[@]}")
        user=("${as_other[@]}")
        # Only the clock: files keep the times they have, as a day later they would. (With
        # faketime's shifted file times, a file dated on purpose would seem a day later too.)
        variables+=(NO_FAKE_STAT=1)
        clock=(faketime -f +1d)
        mask=002
    fi
    local log="$work/$side-$kind.log"
    echo "$kind: building in the $side clone (log: $log)"
    if ! (cd "$dir" && umask "$mask" &&
        "${user[@]}" env -i "${variables[@]}" "${clock[@]}" scripts/setup.sh "$action") \
        >"$log" 2>&1; then
        tail -n 40 "$log" >&2
        echo "FAIL: $kind: the $side build failed (log: $log)" >&2
        exit 1
    fi
}

# Copies what one side's build of a kind made into $work/artefacts/<side>/<kind>/, by the names
# a user gets them.
collect() {
    local side="$1" kind="$2" dir out="$work/artefacts/$1/$2" build_dir
    [ "$side" = first ] && dir="$first" || dir="$second"
    build_dir="$dir/$(build_dir_of "$side")"
    mkdir -p "$out"
    case "$kind" in
    deb) cp "$dir/$(package_dir_of "$side")"/*.deb "$out"/ 2>/dev/null || true ;;
    windows)
        cp "$build_dir-windows/windows-package"/*.zip "$build_dir-windows/windows-package"/*.exe \
            "$out"/ 2>/dev/null || true
        ;;
    web) cp -R "$build_dir-web/page/." "$out"/ 2>/dev/null || true ;;
    esac
}

# The files under $1, relative to it, one a line, in a fixed order.
files_under() { (cd "$1" && find . -type f | sed 's|^\./||' | LC_ALL=C sort); }

# Unpacks a .deb (its control files under DEBIAN/) or a .zip into $2; fails for other files.
unpack() {
    mkdir -p "$2"
    case "$1" in
    *.deb) dpkg-deb -R "$1" "$2" ;;
    *.zip) unzip -q "$1" -d "$2" ;;
    *) return 1 ;;
    esac
}

# Says which member of two differing archives differs first, or that only their metadata does.
explain_members() {
    local a="$1" b="$2" report_dir="$3"
    unpack "$a" "$report_dir/first" 2>/dev/null && unpack "$b" "$report_dir/second" 2>/dev/null ||
        return 0
    local names_a names_b member
    names_a="$(files_under "$report_dir/first")"
    names_b="$(files_under "$report_dir/second")"
    if [ "$names_a" != "$names_b" ]; then
        echo "    the members differ:"
        diff <(echo "$names_a") <(echo "$names_b") |
            sed -n 's/^</      first only:/p;s/^>/      second only:/p' | head -n 10
        return 0
    fi
    local differing=()
    while IFS= read -r member; do
        cmp -s "$report_dir/first/$member" "$report_dir/second/$member" || differing+=("$member")
    done <<<"$names_a"
    if [ ${#differing[@]} -gt 0 ]; then
        echo "    members that differ: ${differing[*]:0:10}"
    else
        echo "    every member's bytes are the same: the archive's own data differs" \
            "(dates, owners, modes or order)"
    fi
}

# How two files differ, by diffoscope, where it is installed: its first lines, and the whole.
explain_diffoscope() {
    local a="$1" b="$2" report="$3"
    command -v diffoscope >/dev/null || {
        echo "    (diffoscope, Debian package diffoscope-minimal, would say how)"
        return 0
    }
    timeout 600 diffoscope --no-progress --text "$report" "$a" "$b" >/dev/null 2>&1 || true
    echo "    diffoscope (the whole report: $report):"
    head -n 40 "$report" | sed 's/^/    | /'
}

# Compares the two sides' files of one kind, each file a check.
compare() {
    local kind="$1" a="$work/artefacts/first/$1" b="$work/artefacts/second/$1"
    local names_a names_b name
    names_a="$(files_under "$a")"
    names_b="$(files_under "$b")"
    if [ -z "$names_a" ] || [ -z "$names_b" ]; then
        echo "FAIL: $kind: a build made none of its files (first: ${names_a:-none}," \
            "second: ${names_b:-none})"
        failed=$((failed + 1))
        return 0
    fi
    if [ "$names_a" != "$names_b" ]; then
        echo "FAIL: $kind: the builds made different files:"
        diff <(echo "$names_a") <(echo "$names_b") |
            sed -n 's/^</    first only:/p;s/^>/    second only:/p'
        failed=$((failed + 1))
    fi
    while IFS= read -r name; do
        [ -f "$b/$name" ] || continue
        if cmp -s "$a/$name" "$b/$name"; then
            echo "same: $kind/$name ($(stat -c %s "$a/$name") bytes, sha256" \
                "$(sha256sum "$a/$name" | cut -c1-16)...)"
            passed=$((passed + 1))
        else
            echo "DIFFERS: $kind/$name ($(cmp "$a/$name" "$b/$name" | sed 's/.*: //'))"
            local report_dir="$work/reports/$kind/$name"
            mkdir -p "$report_dir"
            explain_members "$a/$name" "$b/$name" "$report_dir"
            explain_diffoscope "$a/$name" "$b/$name" "$report_dir/diffoscope.txt"
            failed=$((failed + 1))
        fi
    done <<<"$names_a"
}

for kind in "${kinds[@]}"; do
    build first "$kind"
    collect first "$kind"
    build second "$kind"
    collect second "$kind"
    compare "$kind"
done

if [ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]; then
    echo "The same bytes from both builds: ${kinds[*]}"
else
    echo "NOT reproducible: see the files named above"
fi
echo "reproducible: $passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
