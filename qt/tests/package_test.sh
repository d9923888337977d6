#!/usr/bin/env bash
# Checks the Debian package a build makes, one step per call; ctest runs "build" first (a
# fixture) and the others on its result. Exits 77 (the test is skipped) where a tool it needs is
# missing.
#   qt/tests/package_test.sh build    BUILD_DIR OUT_DIR   cpack's package, into OUT_DIR
#   qt/tests/package_test.sh contents OUT_DIR VERSION APP_ID SOURCE_DIR BUILD_DIR
#   qt/tests/package_test.sh metadata OUT_DIR VERSION APP_ID
#   qt/tests/package_test.sh manpages OUT_DIR
#   qt/tests/package_test.sh lintian  OUT_DIR
#   qt/tests/package_test.sh windows  OUT_DIR APP_ID      (on a display: run it under with_xvfb.sh)
set -euo pipefail

readonly step="${1:-}"
shift || true

need() {
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null; then
            echo "$tool is not installed: skipping (scripts/setup.sh test installs it)" >&2
            exit 77
        fi
    done
}

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
failures=0

the_package() {
    local packages=("$1"/tamrin_*_amd64.deb)
    if [ ${#packages[@]} -ne 1 ] || [ ! -f "${packages[0]}" ]; then
        echo "not exactly one tamrin_*_amd64.deb in $1: ${packages[*]}" >&2
        exit 1
    fi
    echo "${packages[0]}"
}

# The package unpacked into a scratch root of its own, removed when the script ends.
unpack() {
    root="$(mktemp -d)"
    trap 'rm -rf "$root"' EXIT
    dpkg-deb -x "$1" "$root"
}

# One key of a desktop entry's main group.
entry_key() {
    sed -n '/^\[Desktop Entry\]/,/^\[/p' "$1" | sed -n "s/^$2=//p" | head -n1
}

build() {
    local build_dir="$1" out_dir="$2"
    need dpkg-deb dpkg-shlibdeps file
    rm -rf "$out_dir"
    mkdir -p "$out_dir"
    cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$out_dir"
    the_package "$out_dir" >/dev/null
}

contents() {
    local out_dir="$1" version="$2" app_id="$3" source_dir="$4" build_dir="$5" deb
    need dpkg-deb readelf
    deb="$(the_package "$out_dir")"
    [ "$(basename "$deb")" = "tamrin_${version}_amd64.deb" ] ||
        fail "the package is $(basename "$deb"), not tamrin_${version}_amd64.deb"

    # Exactly these files, with the directories they need, and nothing else.
    local expected actual
    expected="$(printf '%s\n' \
        usr/bin/Tamrin \
        usr/bin/TamrinCompact \
        "usr/share/applications/$app_id.desktop" \
        "usr/share/applications/${app_id}Compact.desktop" \
        usr/share/doc/tamrin/changelog.gz \
        usr/share/doc/tamrin/copyright \
        usr/share/icons/hicolor/32x32/apps/tamrin.png \
        usr/share/icons/hicolor/scalable/apps/tamrin.svg \
        usr/share/man/man1/Tamrin.1.gz \
        usr/share/man/man1/TamrinCompact.1.gz \
        "usr/share/metainfo/$app_id.metainfo.xml" | sort)"
    actual="$(dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./||' | grep -v '/$' | sort)"
    [ "$actual" = "$expected" ] ||
        fail "the package holds other files than it should:
$(diff <(echo "$expected") <(echo "$actual") || true)"

    # Everything owned by root; the programs and directories 0755, the other files 0644.
    local mode owner name wanted
    while read -r mode owner _ _ _ name; do
        if [[ "$mode" = d* || "$name" = ./usr/bin/?* ]]; then
            wanted=rwxr-xr-x
        else
            wanted=rw-r--r--
        fi
        if [ "$owner" != root/root ] || [ "${mode:1}" != "$wanted" ]; then
            fail "$name: $mode $owner"
        fi
    done < <(dpkg-deb -c "$deb")

    # Nothing in it points back at the tree it was built from.
    unpack "$deb"
    local dir
    for dir in "$build_dir" "$source_dir"; do
        if grep -rlF "$(realpath "$dir")" "$root"; then
            fail "the files above name $dir"
        fi
    done
    if readelf -d "$root/usr/bin/Tamrin" "$root/usr/bin/TamrinCompact" | grep -E 'RPATH|RUNPATH'; then
        fail "the programs carry a library search path"
    fi

    local field
    field="$(dpkg-deb -f "$deb" Package Version Architecture)"
    [ "$field" = "Package: tamrin
Version: $version
Architecture: amd64" ] || fail "control fields: $field"
    # The run-time libraries worked out from the programs, Qt's among them, and the fonts.
    local depends
    depends="$(dpkg-deb -f "$deb" Depends | tr -d ' ' | tr ',' '\n' | sed 's/(.*//')"
    for package in libqt6core6 libqt6gui6 libqt6widgets6 libxcb1 libwayland-client0 libc6 \
        libstdc++6 fonts-liberation2 fonts-dejavu-core; do
        grep -qx "$package" <<<"$depends" || fail "Depends lacks $package: $depends"
    done
    # Qt's Wayland platform, which no binary links.
    [ "$(dpkg-deb -f "$deb" Recommends)" = qt6-wayland ] ||
        fail "Recommends: $(dpkg-deb -f "$deb" Recommends)"
    for field in Maintainer Description Section; do
        [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "no $field"
    done
}

metadata() {
    local out_dir="$1" version="$2" app_id="$3" deb
    need dpkg-deb appstreamcli desktop-file-validate
    deb="$(the_package "$out_dir")"
    unpack "$deb"
    local metainfo="$root/usr/share/metainfo/$app_id.metainfo.xml" output

    # No errors and no warnings; notes ("I:") and pedantic hints ("P:") are shown, not failed.
    output="$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1)" ||
        fail "appstreamcli validate failed"
    echo "$output"
    if grep -E '^(E|W):' <<<"$output"; then
        fail "appstreamcli reports errors or warnings"
    fi
    # The same on the installed tree, which also checks the launchables against the entries.
    output="$(appstreamcli validate-tree --no-net --pedantic "$root" 2>&1)" ||
        fail "appstreamcli validate-tree failed"
    if grep -E '^ *(E|W):' <<<"$output"; then
        fail "appstreamcli validate-tree: $output"
    fi

    grep -qF "<id>$app_id</id>" "$metainfo" || fail "the metainfo's id is not $app_id"
    grep -qE "<release version=\"$version\" date=\"[0-9]{4}-[0-9]{2}-[0-9]{2}\"" "$metainfo" ||
        fail "the metainfo has no release $version with a date"
    local launchables
    launchables="$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' \
        "$metainfo" | sort)"
    [ "$launchables" = "$(find "$root/usr/share/applications" -type f -printf '%f\n' | sort)" ] ||
        fail "launchables '$launchables' are not the installed entries"

    local entry
    for entry in "$root"/usr/share/applications/*.desktop; do
        if ! output="$(desktop-file-validate "$entry" 2>&1)" || [ -n "$output" ]; then
            fail "desktop-file-validate $(basename "$entry"): $output"
        fi
    done

    # The changelog names the same version.
    zcat "$root/usr/share/doc/tamrin/changelog.gz" | head -n1 | grep -qF "tamrin ($version)" ||
        fail "the changelog's first entry is not version $version"
}

# Each manual page is well-formed: man formats it without a warning.
manpages() {
    local out_dir="$1" deb
    need dpkg-deb man
    deb="$(the_package "$out_dir")"
    unpack "$deb"
    local page output pages=("$root"/usr/share/man/man1/*.1.gz)
    [ ${#pages[@]} -eq 2 ] || fail "not two manual pages: ${pages[*]}"
    for page in "${pages[@]}"; do
        output="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)"
        [ -z "$output" ] || fail "man $(basename "$page"): $output"
    done
}

run_lintian() {
    local out_dir="$1" deb output status=0
    need lintian
    deb="$(the_package "$out_dir")"
    # Errors fail; warnings and notes are shown (docs/packaging.md says which remain, and why).
    output="$(lintian --fail-on error --display-info "$deb" 2>&1)" || status=$?
    echo "$output"
    [ "$status" -eq 0 ] || fail "lintian reports errors (status $status)"
}

# The first visible window of process $1, or nothing once it has ended or after four minutes
# (only a hang). Debian's xdotool (of 2016) ends a search with an X error when a window goes
# away while it looks at it (a program's start makes and drops windows of its own), so it
# searches again; what it says goes to the file $2.
visible_window() {
    local pid="$1" errors="$2" found="" deadline=$((SECONDS + 240))
    while [ -z "$found" ] && [ "$SECONDS" -lt "$deadline" ] && kill -0 "$pid" 2>/dev/null; do
        found="$(timeout 60 xdotool search --sync --onlyvisible --pid "$pid" 2>>"$errors" |
            head -n1 || true)"
    done
    echo "$found"
}

# Each unpacked program, with no help from the build tree, shows its window, and the window's
# class is the one its desktop entry expects.
windows() {
    local out_dir="$1" app_id="$2" deb
    need dpkg-deb xdotool xprop
    deb="$(the_package "$out_dir")"
    unpack "$deb"
    local program entry
    for program in Tamrin TamrinCompact; do
        entry="$root/usr/share/applications/$app_id${program#Tamrin}.desktop"
        local log="$root/$program.log" pid window class
        (cd "$root" && exec env -u LD_LIBRARY_PATH "$root/usr/bin/$program" >"$log" 2>&1) &
        pid=$!
        window="$(visible_window "$pid" "$log.xdotool")"
        if [ -z "$window" ]; then
            fail "$program showed no window; it said: $(cat "$log"); xdotool said: $(cat "$log.xdotool")"
        else
            class="$(xprop -id "$window" WM_CLASS)"
            [ "$class" = "WM_CLASS(STRING) = \"$program\", \"$program\"" ] ||
                fail "$program's window class: $class"
            [ "$(entry_key "$entry" StartupWMClass)" = "$program" ] ||
                fail "$(basename "$entry") does not expect the window class $program"
        fi
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
}

case "$step" in
build) build "$@" ;;
contents) contents "$@" ;;
metadata) metadata "$@" ;;
manpages) manpages "$@" ;;
lintian) run_lintian "$@" ;;
windows) windows "$@" ;;
*)
    echo "usage: $0 build|contents|metadata|manpages|lintian|windows ..." >&2
    exit 2
    ;;
esac
if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
