#!/usr/bin/env bash
# Checks that each command of scripts/setup.sh installs the Debian packages of the tools it runs,
# so that it works on a machine that has nothing else: the tools are read from the command's
# branch and from every function it calls, directly or through others, and each tool is mapped
# to its package below. The README's table is kept in step with the lists by another test, which
# cannot see a package missing from both.
#   tests/setup/setup_tools_test.sh [SETUP_SCRIPT]
set -euo pipefail

readonly script="${1:-$(dirname "$0")/../../scripts/setup.sh}"

# What a line of the script runs -> the packages that provide it: "pattern;unless;packages",
# where a line matching the extended regular expression pattern, and not unless, needs the
# packages. A native CMake configuration needs the compiler; Emscripten's brings its own (and
# builds the page, whose script terser minifies), and a Windows one names MinGW-w64's in its
# toolchain file.
readonly tools=(
    '(^|[^a-z-])cmake[[:space:]];;cmake'
    '(^|[^a-z-])(ctest|cpack)[[:space:]];;cmake'
    '-G[[:space:]]+Ninja;;ninja-build'
    'emcmake;;emscripten nodejs terser'
    '(^|[[:space:]])cmake[[:space:]]+-S;emcmake|CMAKE_TOOLCHAIN_FILE;g++'
    'CMAKE_TOOLCHAIN_FILE=cmake/mingw;;g++-mingw-w64-x86-64-posix'
    '(^|[^a-z_/])(wine64|\$wine)([^a-z_]|$);;wine64'
    'CMAKE_CXX_COMPILER=clang\+\+;;clang'
    'dpkg-buildflags;;dpkg-dev'
    'cpack[[:space:]]+-G[[:space:]]+DEB;;dpkg-dev file'
    'check_reproducible\.sh;;git faketime'
)

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# The script's code: lines continued by a backslash joined, comments dropped.
code() {
    sed -e ':a' -e '/\\$/N; s/\\\n//; ta' "$script" | sed -e 's/^[[:space:]]*#.*//' -e 's/[[:space:]]#.*//'
}

# The body of function $1: "name() { ... }" on one line or up to a closing "}" at column 0.
function_body() {
    code | awk -v name="$1" '
        $0 ~ "^" name "\\(\\)[[:space:]]*\\{.*\\}[[:space:]]*$" { print; exit }
        $0 ~ "^" name "\\(\\)[[:space:]]*\\{" { open = 1; next }
        open && /^\}/ { exit }
        open { print }'
}

# The lines of the case branch "$1)", up to its ";;".
branch_body() {
    code | awk -v name="$1" '
        $0 ~ "^" name "\\)[[:space:]]*$" { open = 1; next }
        open && /^[[:space:]]*;;/ { exit }
        open { print }'
}

function_names() { code | sed -n 's/^\([a-z_]*\)()[[:space:]]*{.*/\1/p'; }

# The branch's code and that of every function it reaches.
reached_code() {
    local body name called=() pending
    body="$(branch_body "$1")"
    pending="$body"
    while [ -n "$pending" ]; do
        local next=""
        for name in $(function_names); do
            [[ " ${called[*]} " == *" $name "* ]] && continue
            grep -Eq "(^|[^a-z_])$name([^a-z_(]|\$)" <<<"$pending" || continue
            called+=("$name")
            next+="$(function_body "$name")"$'\n'
        done
        body+=$'\n'"$next"
        pending="$next"
        [ -n "${pending//[[:space:]]/}" ] || pending=""
    done
    echo "$body"
}

# The script's package arrays, defined here as in the script.
eval "$(awk '/^[a-z_]+_packages=\(/ { open = 1 } open { print } open && /\)[[:space:]]*$/ { open = 0 }' "$script")"

# The packages of a command's install_missing arguments, one a line.
installed_by() {
    local argument
    for argument in $(grep -E '^[[:space:]]*install_missing[[:space:]]' <<<"$1" |
        sed 's/^[[:space:]]*install_missing[[:space:]]*//'); do
        argument="${argument//\"/}"
        if [[ "$argument" =~ ^\$\{([a-z_]+)\[@\]\}$ ]]; then
            local -n list="${BASH_REMATCH[1]}"
            printf '%s\n' "${list[@]}"
            unset -n list
        else
            echo "$argument"
        fi
    done | sort -u
}

commands=$(code | sed -n 's/^\([a-z][a-z-]*\))[[:space:]]*$/\1/p')
[ -n "$commands" ] || fail "no command branch found in $script"
for command in $commands; do
    reached="$(reached_code "$command")"
    installed="$(installed_by "$reached")"
    [ -n "$installed" ] || continue  # a command that installs nothing (the usage)
    for entry in "${tools[@]}"; do
        IFS=';' read -r pattern unless packages <<<"$entry"
        matching="$(grep -E -- "$pattern" <<<"$reached" || true)"
        [ -z "$unless" ] || matching="$(grep -Ev -- "$unless" <<<"$matching" || true)"
        [ -n "$matching" ] || continue
        for package in $packages; do
            grep -qxF -- "$package" <<<"$installed" ||
                fail "\`$command\` runs what /$pattern/ matches, but does not install $package"
        done
    done
    echo "checked \`$command\`: installs $(tr '\n' ' ' <<<"$installed")"
done

[ "$failures" -eq 0 ]
