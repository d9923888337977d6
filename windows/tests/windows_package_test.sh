#!/usr/bin/env bash
# Checks the Windows programs as they are handed out, one step per call:
#   windows/tests/windows_package_test.sh imports OBJDUMP EXE...
#       each executable is a 64-bit GUI program that imports only DLLs every Windows has
#   windows/tests/windows_package_test.sh zip CMAKE ZIP_TOOL ZIP STAGE_DIR MAKE_ZIP_SCRIPT FILE_TIME FILE...
#       the zip holds exactly FILE... (the staged files, byte for byte, at FILE_TIME), and
#       making it again from copies with other time stamps gives the same bytes
#   windows/tests/windows_package_test.sh installer INSTALLER WINE_COMMAND...
#       a silent install into $WINEPREFIX puts the files, the Start menu entries and the
#       uninstall key in place; the silent uninstall takes all of them away again
set -euo pipefail

readonly step="${1:-}"
shift || true

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
finish() {
    [ "$failures" -eq 0 ] || exit 1
    echo "ok: $step"
}

# The DLLs of Windows itself that the programs may use; anything else (libstdc++-6.dll,
# libwinpthread-1.dll, a UCRT redistributable) would have to be shipped beside them.
readonly system_dlls="kernel32.dll user32.dll gdi32.dll msvcrt.dll comctl32.dll advapi32.dll
    shell32.dll ole32.dll oleaut32.dll oleacc.dll uxtheme.dll shcore.dll version.dll"

check_imports() {
    local objdump="$1"
    shift
    local exe headers dlls dll
    for exe in "$@"; do
        headers="$("$objdump" -p "$exe")" || {
            fail "$objdump cannot read $exe"
            continue
        }
        grep -q 'Magic[[:space:]]*020b' <<<"$headers" || fail "$exe is not a 64-bit (PE32+) image"
        grep -q 'Subsystem[[:space:]]*00000002' <<<"$headers" ||
            fail "$exe is not a GUI program (it would open a console)"
        dlls="$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers" | tr 'A-Z' 'a-z' | sort -u)"
        [ -n "$dlls" ] || fail "$exe imports no DLL at all: not read right"
        for dll in $dlls; do
            [[ " $(echo $system_dlls) " == *" $dll "* ]] ||
                fail "$(basename "$exe") imports $dll, which Windows does not have"
        done
        echo "$(basename "$exe"): $(echo $dlls)"
    done
}

check_zip() {
    local cmake="$1" zip_tool="$2" zip="$3" stage="$4" make_zip="$5" file_time="$6"
    shift 6
    local expected=("$@")
    local names
    names="$(unzip -Z1 "$zip")" || {
        fail "unzip cannot read $zip"
        return
    }
    [ "$names" = "$(printf '%s\n' "${expected[@]}")" ] ||
        fail "the zip holds, in this order: $(echo $names); expected: ${expected[*]}"
    local file stamp
    local want_stamp
    want_stamp="$(TZ=UTC date -d "$file_time" +%Y%m%d.%H%M%S)"
    for file in "${expected[@]}"; do
        unzip -p "$zip" "$file" | cmp -s - "$stage/$file" ||
            fail "$file in the zip is not the staged $stage/$file"
        stamp="$(unzip -Z -T "$zip" "$file" | awk '{ print $7 }')"
        [ "$stamp" = "$want_stamp" ] || fail "$file is dated $stamp in the zip, not $want_stamp"
    done
    for file in LICENSE.txt README.txt; do
        [[ " ${expected[*]} " == *" $file "* ]] || continue
        unzip -p "$zip" "$file" | grep -q $'\r$' || fail "$file has no Windows line ends"
    done

    # The same archive from copies dated now, made again.
    local scratch
    scratch="$(mktemp -d)"
    trap 'rm -rf "$scratch"' RETURN
    mkdir "$scratch/stage"
    for file in "${expected[@]}"; do
        cp "$stage/$file" "$scratch/stage/$file"
    done
    "$cmake" "-DZIP=$zip_tool" "-DSTAGE=$scratch/stage" "-DOUTPUT=$scratch/again.zip" \
        "-DFILES=$(IFS=';'; echo "${expected[*]}")" "-DFILE_TIME=$file_time" -P "$make_zip"
    cmp -s "$zip" "$scratch/again.zip" ||
        fail "the zip made again from the same files differs from $zip: not reproducible"
}

# The processes of this prefix that run the uninstaller's copy: NSIS' uninstaller copies itself
# to a temporary folder, starts the copy and returns before the copy has done its work.
uninstaller_copies() {
    local cmdline pid
    for cmdline in $(grep -laF '\~nsu' /proc/[0-9]*/cmdline 2>/dev/null); do
        pid="${cmdline#/proc/}"
        pid="${pid%/cmdline}"
        tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX" &&
            echo "$pid"
    done
}

check_installer() {
    local installer="$1"
    shift
    local wine=("$@")
    [ ${#wine[@]} -gt 0 ] || {
        echo "usage: $0 installer INSTALLER WINE_COMMAND..." >&2
        exit 2
    }
    : "${WINEPREFIX:?the installer test needs the wine prefix of the tests in WINEPREFIX}"
    # Wine would also copy the Start menu entries into the Linux desktop's menu (winemenubuilder,
    # in the user's home): not a test's to touch.
    export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}winemenubuilder.exe=d"
    local drive_c="$WINEPREFIX/drive_c"
    local install_dir="$drive_c/Program Files/Tamrin"
    local menu_dir="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Tamrin"
    local key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tamrin'
    local file

    "${wine[@]}" "$installer" /S || fail "the installer exited with $?"
    for file in Tamrin.exe TamrinCompact.exe LICENSE.txt README.txt Uninstall.exe; do
        [ -s "$install_dir/$file" ] || fail "not installed: C:\\Program Files\\Tamrin\\$file"
    done
    for file in Tamrin TamrinCompact; do
        cmp -s "$install_dir/$file.exe" "$(dirname "$installer")/stage/$file.exe" ||
            fail "the installed $file.exe is not the built one"
    done
    # A shortcut names its target in its ANSI path and its working folder in UTF-16.
    local link
    for link in "Tamrin:Tamrin.exe" "Tamrin Compact:TamrinCompact.exe"; do
        file="$menu_dir/${link%%:*}.lnk"
        if [ ! -s "$file" ]; then
            fail "no Start menu entry ${link%%:*}.lnk for all users"
            continue
        fi
        grep -qaF "C:\\Program Files\\Tamrin\\${link#*:}" "$file" ||
            fail "${link%%:*}.lnk does not start C:\\Program Files\\Tamrin\\${link#*:}"
        strings -a -el "$file" | grep -qxF '%USERPROFILE%' ||
            fail "${link%%:*}.lnk does not start the program in the user's folder"
    done
    local values
    if values="$("${wine[@]}" reg query "$key" 2>/dev/null)"; then
        grep -qF 'UninstallString    REG_SZ    "C:\Program Files\Tamrin\Uninstall.exe"' \
            <<<"$values" || fail "the uninstall key has no UninstallString of Uninstall.exe"
        grep -qF 'DisplayName    REG_SZ    Tamrin' <<<"$values" ||
            fail "the uninstall key has no DisplayName Tamrin"
    else
        fail "no uninstall key $key after the install"
    fi

    "${wine[@]}" "$install_dir/Uninstall.exe" /S || fail "the uninstaller exited with $?"
    local pid
    for pid in $(uninstaller_copies); do
        echo "waiting for the uninstaller's copy, process $pid"
        tail --pid="$pid" -f /dev/null
    done
    [ ! -e "$install_dir" ] || fail "left after the uninstall: $(ls -A "$install_dir" | tr '\n' ' ')"
    [ ! -e "$menu_dir" ] || fail "the Start menu folder Tamrin is left after the uninstall"
    ! "${wine[@]}" reg query "$key" >/dev/null 2>&1 || fail "the uninstall key is left: $key"
}

case "$step" in
imports) check_imports "$@" ;;
zip) check_zip "$@" ;;
installer) check_installer "$@" ;;
*)
    echo "usage: $0 imports|zip|installer ..." >&2
    exit 2
    ;;
esac
finish
