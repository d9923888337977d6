#!/usr/bin/env bash
# Installs what is missing (Debian packages), builds, and then starts Tamrin or runs the tests.
#   scripts/setup.sh start   build and start Tamrin
#   scripts/setup.sh test    build and run every test (ctest); in CI also sanitizer and fuzz builds
#                            and scripts/check_reproducible.sh (two builds give the same bytes)
#   scripts/setup.sh package build the Debian package build-package/tamrin_<version>_amd64.deb
#   scripts/setup.sh web     build both programs as a web page and print where it is
#   scripts/setup.sh windows build both programs for Windows (MinGW-w64) and print where they are
set -euo pipefail

cd "$(dirname "$0")/.."
readonly action="${1:-}"
readonly build_dir="${TAMRIN_BUILD_DIR:-build}"

# The presenter talks to X11 and Wayland itself (xcb, wayland-client and Qt's native handles);
# qt6-wayland is Qt's platform for Wayland desktops. The fonts are those the package depends on:
# Liberation for Arial's metrics, DejaVu Sans for the controls' sans.
build_packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-private-dev libxcb1-dev
    libwayland-dev qt6-wayland fonts-liberation2 fonts-dejavu-core)
# cpack's Debian packager needs dpkg-shlibdeps (dpkg-dev) and file; git gives the last commit's
# time, which dates the package's files.
package_packages=(dpkg-dev file git)
test_packages=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth openbox
    xcompmgr weston sway grim wtype clang libclang-rt-dev desktop-file-utils "${package_packages[@]}"
    lintian appstream xdotool x11-utils man-db binutils locales dbus-daemon at-spi2-core
    python3-pyatspi)
# The web page is compiled to WebAssembly by Debian's emscripten, which runs on node, and built
# by CMake and Ninja; its script is minified by terser.
web_packages=(cmake ninja-build emscripten nodejs terser)
# raster/ and geometry/ and their tests compiled to WebAssembly, run under node.
wasm_test_packages=("${web_packages[@]}" libgtest-dev)
# The browser tests drive Debian's chromium through its chromedriver from Debian's Python.
browser_test_packages=("${web_packages[@]}" chromium chromium-driver python3-selenium python3-pil)
# The Windows programs are cross-compiled by MinGW-w64 (the -posix thread model: the -win32 one
# has no std::mutex, which GoogleTest needs), run under Wine, and packed by zip and NSIS; their
# icon file is made from the PNG by Debian's Python with Pillow. git gives the last commit's time,
# which dates the files of the zip and the installer.
windows_packages=(cmake ninja-build g++-mingw-w64-x86-64-posix wine wine64 zip nsis python3-pil
    git)
# Their tests: GoogleTest's sources built for Windows, and Wine on a private Xvfb with openbox,
# whose Arial is Liberation Sans 1 under a name of its own (windows/tests/make_wine_prefix.sh);
# the zip's and the installer's checks read them with unzip and binutils' strings.
windows_test_packages=("${windows_packages[@]}" libgtest-dev xvfb openbox xdotool
    fonts-dejavu-core fonts-liberation unzip binutils)
# The check that two builds give the same bytes (git clones the commit twice): the second a day
# later by faketime, and diffoscope to say how two files differ.
reproducible_packages=(git faketime diffoscope-minimal)

usage() {
    echo "usage: $0 start|test|package|web|windows" >&2
    exit 2
}

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    else
        sudo "$@"
    fi
}

install_missing() {
    local missing=() seen=" "
    for package in "$@"; do
        # The command's lists share packages: each is asked for once, in the order given.
        [[ "$seen" == *" $package "* ]] && continue
        seen+="$package "
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
        "${missing[@]}"
}

configure_and_build() {
    local dir="$1"
    shift
    cmake -S . -B "$dir" -G Ninja "$@"
    cmake --build "$dir" --parallel "$(jobs)"
}

# TAMRIN_JOBS, if set, is how many compilers and tests run at once; otherwise one a core.
jobs() { echo "${TAMRIN_JOBS:-$(nproc 2>/dev/null || echo 2)}"; }

# The Qt-free part built with Emscripten in $build_dir-wasm and its tests run by ctest under node.
# Debian's emscripten finds its node modules (acorn) only in Debian's folder, which a node from
# elsewhere does not search.
wasm_tests() {
    emscripten_env
    emcmake cmake -S . -B "$build_dir-wasm" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DTAMRIN_BUILD_QT=OFF "$@"
    cmake --build "$build_dir-wasm" --parallel "$(jobs)"
    ctest --test-dir "$build_dir-wasm" --output-on-failure -j "$(jobs)"
}

# Debian's emscripten finds its node modules (acorn) where Debian's node looks, and a newer
# node on PATH does not look there.
emscripten_env() {
    export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
}

# The pages the browser tests open, built before the native build that runs those tests; its
# folder is handed to every native build of the tests.
# The page as a user gets it, in $build_dir-web.
build_web_page() {
    emscripten_env
    emcmake cmake -S . -B "$build_dir-web" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DTAMRIN_BUILD_TESTS=OFF "$@"
    cmake --build "$build_dir-web" --parallel "$(jobs)"
}

web_page() {
    build_web_page
    echo "Open this page in a browser (Tamrin; TamrinCompact is tamrin-compact.html beside it):"
    echo "  file://$(realpath "$build_dir-web/page/tamrin.html")"
    echo "To publish it, copy that folder, which holds the page and nothing else, to a static host."
}

# Where the built Windows programs are.
windows_programs() {
    local programs
    # Not the stripped copies that the zip and the installer are made from.
    programs="$(find "$(realpath "$windows_build_dir")" -path '*/windows-package' -prune -o \
        \( -name Tamrin.exe -o -name TamrinCompact.exe \) -print | sort)"
    if [ -z "$programs" ]; then
        echo "no Tamrin.exe or TamrinCompact.exe was built in $windows_build_dir" >&2
        exit 1
    fi
    echo "The Windows programs (run them with $wine PROGRAM.exe):"
    sed 's|^|  |' <<<"$programs"
}

# The zip and the installer the Windows build made of its programs.
windows_package_files() {
    local package_dir
    package_dir="$(realpath "$windows_build_dir")/windows-package"
    local zips=("$package_dir"/Tamrin-*-windows-x86_64.zip)
    local installers=("$package_dir"/Tamrin-*-setup.exe)
    if [ ! -f "${zips[0]}" ] || [ ! -f "${installers[0]}" ]; then
        echo "the Windows build made no zip or installer in $package_dir" >&2
        exit 1
    fi
    echo "The zip of both programs, the licence and a read-me (unpack it anywhere and run them):"
    echo "  ${zips[0]}"
    echo "The installer (Start menu entries for all users, an uninstaller):"
    echo "  ${installers[0]}"
}

# The Windows build, in $build_dir-windows, from cmake/mingw-w64-x86_64.cmake.
windows_build_dir="$build_dir-windows"
configure_and_build_windows() {
    cmake -S . -B "$windows_build_dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
    cmake --build "$windows_build_dir" --parallel "$(jobs)"
}

# Wine's 64-bit loader and server: /usr/bin/wine is a wrapper that wants the 32-bit Wine too.
# The loader runs without address randomisation, as the tests run it
# (cmake/mingw-w64-x86_64.cmake says why).
readonly wine=/usr/lib/wine/wine64 wineserver=/usr/lib/wine/wineserver
# No offer to download Mono or Gecko, which nothing here uses.
export WINEDLLOVERRIDES="mscoree,mshtml="
# Wine's notes on what it does not implement drown what a failing test says.
export WINEDEBUG="${WINEDEBUG:-fixme-all}"

# A fresh Wine prefix in the Windows build's folder (windows/tests/make_wine_prefix.sh), made
# before the build: the build's test discovery runs every test program under Wine, within a few
# seconds, and making a prefix takes longer. It is made on a private screen, as Wine starts its
# desktop's processes then; what Wine says goes to wineprefix.log beside it, and is shown if it
# fails.
fresh_wine_prefix() {
    mkdir -p "$windows_build_dir"
    export WINEPREFIX
    WINEPREFIX="$(realpath "$windows_build_dir")/wineprefix"
    rm -rf "$WINEPREFIX"
    local log="$WINEPREFIX.log"
    tests/support/with_xvfb.sh none windows/tests/make_wine_prefix.sh >"$log" 2>&1 || {
        cat "$log" >&2
        return 1
    }
}

# Wine maps file names through the Unix locale's character set: with none (a fresh root has no
# LANG) a Cyrillic picture name becomes "###". The toolchain file starts every test under
# C.UTF-8 (built into Debian's libc); the prefix and its server get it here, whatever the
# caller's locale.
wine_locale() { export LC_ALL=C.UTF-8; }

# The Windows build's tests, on a private Xvfb with openbox (Wine maximises windows reliably
# only under a window manager). The prefix's server, which the build's test discovery started
# without a screen, is gone first; and it ends with the tests, before the screen does.
windows_tests() {
    wine_locale
    fresh_wine_prefix
    configure_and_build_windows -DTAMRIN_BUILD_TESTS=ON \
        -DTAMRIN_NATIVE_BUILD_DIR="$(realpath "$build_dir")" "$@"
    "$wineserver" -w
    tests/support/with_xvfb.sh openbox bash -c '
        status=0
        ctest --test-dir "$1" --output-on-failure -j "$2" || status=$?
        "$3" -w
        exit "$status"' windows-tests "$windows_build_dir" "$(jobs)" "$wineserver"
}

# The whole project with AddressSanitizer and UBSan in $build_dir-asan, and its tests.
sanitizer_tests() {
    configure_and_build "$build_dir-asan" -DCMAKE_BUILD_TYPE=Debug -DTAMRIN_SANITIZE=ON "$@"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --test-dir "$build_dir-asan" --output-on-failure -j "$(jobs)"
}

# The libFuzzer targets need clang; ctest runs each for a bounded number of inputs.
fuzz_tests() {
    configure_and_build "$build_dir-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_COMPILER=clang++ -DTAMRIN_FUZZ=ON -DTAMRIN_BUILD_QT=OFF \
        -DTAMRIN_BUILD_TESTS=OFF "$@"
    UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir "$build_dir-fuzz" --output-on-failure \
        -j "$(jobs)"
}

# The stages of `test`: each runs in a subshell of its own, so that its failure (set -e) ends
# that stage only, and leaves its status in stage_status; stage_summary then lists them all and
# fails if any failed. Never called as a condition, where bash would ignore set -e inside.
stage_results=()
stages_failed=0
stage_status=0
run_stage() {
    local name="$1"
    shift
    echo "=== $name"
    set +e
    (set -e; "$@")
    stage_status=$?
    set -e
    if [ "$stage_status" -eq 0 ]; then
        stage_results+=("passed:  $name")
    else
        stage_results+=("FAILED:  $name (status $stage_status)")
        stages_failed=$((stages_failed + 1))
        echo "=== $name failed (status $stage_status); the other stages still run" >&2
    fi
}
stage_not_run() { stage_results+=("not run: $1 ($2)"); }
stage_summary() {
    echo "=== Summary"
    printf '  %s\n' "${stage_results[@]}"
    if [ "$stages_failed" -gt 0 ]; then
        echo "$stages_failed stage(s) failed" >&2
        exit 1
    fi
}

case "$action" in
start)
    install_missing "${build_packages[@]}"
    configure_and_build "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAMRIN_BUILD_TESTS=OFF
    exec "$build_dir/qt/Tamrin"
    ;;
test)
    # The long test entries say what they run as they start (tests/support/announce.sh).
    exec {progress_fd}>&1
    export TAMRIN_PROGRESS_FD="$progress_fd"
    install_missing "${build_packages[@]}" "${test_packages[@]}" "${wasm_test_packages[@]}" \
        "${browser_test_packages[@]}" "${windows_test_packages[@]}" "${reproducible_packages[@]}"
    strict=()
    [ "${CI:-}" = true ] && strict=(-DTAMRIN_WERROR=ON)
    # Every stage runs, whatever an earlier one gave, so that one failure hides no other.
    web_build=()
    run_stage "web page" build_web_page "${strict[@]}"
    [ "$stage_status" -eq 0 ] && web_build=(-DTAMRIN_WEB_BUILD_DIR="$(realpath "$build_dir-web")")
    run_stage "native build" configure_and_build "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DTAMRIN_BUILD_TESTS=ON "${strict[@]}" "${web_build[@]}"
    native_built="$stage_status"
    if [ "$native_built" -eq 0 ]; then
        run_stage "native tests" ctest --test-dir "$build_dir" --output-on-failure -j "$(jobs)"
    else
        stage_not_run "native tests" "the native build failed"
    fi
    run_stage "WebAssembly tests" wasm_tests "${strict[@]}"
    # The Windows tests compare with runs the native build's tools make.
    if [ "$native_built" -eq 0 ]; then
        run_stage "Windows build and tests" windows_tests "${strict[@]}"
    else
        stage_not_run "Windows build and tests" "it needs the native build"
    fi
    if [ "${CI:-}" = true ] || [ "${TAMRIN_SANITIZE:-}" = 1 ]; then
        # Without the browser tests: the page is not built with the sanitizers, and the desktop's
        # reference runs they compare with take minutes each unoptimised with the real pause.
        run_stage "sanitizer build and tests" sanitizer_tests "${strict[@]}"
    else
        stage_not_run "sanitizer build and tests" "CI=true or TAMRIN_SANITIZE=1 runs it"
    fi
    if [ "${CI:-}" = true ] || [ "${TAMRIN_FUZZ:-}" = 1 ]; then
        run_stage "fuzz targets" fuzz_tests "${strict[@]}"
    else
        stage_not_run "fuzz targets" "CI=true or TAMRIN_FUZZ=1 runs it"
    fi
    if [ "${CI:-}" = true ] || [ "${TAMRIN_REPRODUCIBLE:-}" = 1 ]; then
        # The package, the Windows zip and installer and the page, each built twice from this
        # commit in fresh clones (another path, user, locale, time zone and umask, a day later),
        # must be the same bytes.
        run_stage "reproducible builds" scripts/check_reproducible.sh all
    else
        stage_not_run "reproducible builds" "CI=true or TAMRIN_REPRODUCIBLE=1 runs it"
    fi
    stage_summary
    ;;
package)
    install_missing "${build_packages[@]}" "${package_packages[@]}"
    # Debian's own compiler and linker flags, as a package built by Debian's tools gets them.
    package_dir="${TAMRIN_PACKAGE_DIR:-build-package}"
    configure_and_build "$package_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAMRIN_BUILD_TESTS=OFF \
        "-DCMAKE_CXX_FLAGS=$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
        "-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)"
    # cpack gives the package's own three members the modes the umask leaves.
    (cd "$package_dir" && umask 022 && cpack -G DEB)
    ;;
web)
    # The page's numbers come from the software extended model: its tests under node run first,
    # so that no page is built on a model that reads a number otherwise than the desktop.
    install_missing "${wasm_test_packages[@]}"
    wasm_tests
    web_page
    ;;
windows)
    install_missing "${windows_packages[@]}"
    configure_and_build_windows -DTAMRIN_BUILD_TESTS=OFF
    windows_programs
    windows_package_files
    ;;
*) usage ;;
esac
