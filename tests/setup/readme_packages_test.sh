#!/usr/bin/env bash
# Checks that the README's table of set-up commands names, for each command of
# scripts/setup.sh that installs packages, exactly the Debian packages it installs. The script's
# package lists are read as it defines them (every array named *_packages), and a command's
# packages from its install_missing call, so that a list or a command added later is covered.
# A table row may begin with "those of `OTHER`," to take another row's packages.
#   tests/setup/readme_packages_test.sh SOURCE_DIR
set -euo pipefail

readonly source_dir="${1:?usage: $0 SOURCE_DIR}"
readonly script="$source_dir/scripts/setup.sh"
readonly readme="$source_dir/README.md"

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# The script with each line continued by a backslash joined to the next.
joined_script() {
    sed -e ':a' -e '/\\$/N; s/\\\n//; ta' "$script"
}

# The script's array definitions, *_packages=( ... ), each up to its closing parenthesis.
package_arrays() {
    awk '/^[a-z_]+_packages=\(/ { open = 1 } open { print } open && /\)[[:space:]]*$/ { open = 0 }' \
        "$script"
}

# Defines the arrays here; they may use each other, as in the script.
eval "$(package_arrays)"

# For each case branch of the script (a line "name)"), its install_missing arguments:
# "name<TAB>arguments".
install_calls() {
    joined_script | awk '
        /^[a-z][a-z-]*\)[[:space:]]*$/ { sub(/\)[[:space:]]*$/, ""); command = $0 }
        /^[[:space:]]*;;/ { command = "" }
        command != "" && /^[[:space:]]*install_missing[[:space:]]/ {
            sub(/^[[:space:]]*install_missing[[:space:]]+/, "")
            print command "\t" $0
        }'
}

# One name a line, sorted, no repeats.
sorted() { tr ' ' '\n' | sed '/^$/d' | sort -u; }

# The packages a command's install_missing arguments name ("${list[@]}" or a plain name).
packages_of_arguments() {
    local argument name
    for argument in $1; do
        argument="${argument//\"/}"
        if [[ "$argument" =~ ^\$\{([a-z_]+)\[@\]\}$ ]]; then
            name="${BASH_REMATCH[1]}"
            declare -p "$name" >/dev/null 2>&1 || {
                fail "setup.sh installs \${$name[@]}, which it does not define"
                continue
            }
            local -n list="$name"
            echo "${list[@]}"
            unset -n list
        else
            echo "$argument"
        fi
    done | sorted
}

# The README's table of set-up commands: its rows, below the header.
readme_table() {
    awk '/^\| command \| Debian packages it installs \|/ { table = 1; next }
        table && /^\|/ { print; next }
        table { exit }' "$readme"
}

# The README row of a command, after "| `command` | ", without the closing " |".
readme_row() {
    readme_table | sed -n "s/^| \`$1\` | \(.*\) |\$/\1/p"
}

# The packages a README row names, another row's taken in where it says "those of `other`".
readme_packages() {
    local row others
    row="$(readme_row "$1")"
    others="$(sed -n 's/^those of `\([a-z-]*\)`.*/\1/p' <<<"$row")"
    row="$(sed 's/^those of `[a-z-]*`,//; s/\band\b//g; s/,/ /g' <<<"$row")"
    {
        echo "$row"
        [ -z "$others" ] || readme_packages "$others"
    } | sorted
}

calls="$(install_calls)"
[ -n "$calls" ] || fail "no install_missing call found in $script"
[ -n "$(package_arrays)" ] || fail "no *_packages array found in $script"
[ -n "$(readme_table)" ] || fail "no table \"| command | Debian packages it installs |\" in $readme"

commands=()
while IFS=$'\t' read -r command arguments; do
    commands+=("$command")
    if [ -z "$(readme_row "$command")" ]; then
        fail "the README has no row for \`$command\`"
        continue
    fi
    script_side="$(packages_of_arguments "$arguments")"
    readme_side="$(readme_packages "$command")"
    missing="$(comm -23 <(echo "$script_side") <(echo "$readme_side") | tr '\n' ' ')"
    extra="$(comm -13 <(echo "$script_side") <(echo "$readme_side") | tr '\n' ' ')"
    [ -z "$missing" ] || fail "\`$command\` installs, but the README does not name: $missing"
    [ -z "$extra" ] || fail "the README names for \`$command\`, but it does not install: $extra"
done <<<"$calls"

# No row for a command that installs nothing or is gone.
while read -r row_command; do
    [[ " ${commands[*]} " == *" $row_command "* ]] ||
        fail "the README has a row for \`$row_command\`, which installs nothing in setup.sh"
done < <(readme_table | sed -n 's/^| `\([a-z-]*\)` | .* |$/\1/p')

if [ "$failures" -gt 0 ]; then
    exit 1
fi
echo "README and setup.sh agree on the packages of: ${commands[*]}"
