# Installs the build into a scratch prefix and checks the tree a desktop reads: the programs,
# one valid desktop entry each, named after the AppStream id, that starts an installed program
# and names the installed icon, and the icon in the hicolor theme at 32 x 32 (the picture the
# programs show) and scalable; and that the rest (metadata, manual pages, package documents) is
# there and nothing else.
#   cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DPREFIX=... -DAPP_ID=...
#         [-DDESKTOP_FILE_VALIDATE=...] -P this
cmake_minimum_required(VERSION 3.25)

foreach(var BUILD_DIR SOURCE_DIR PREFIX APP_ID)
    if(NOT ${var})
        message(FATAL_ERROR "${var} is not set")
    endif()
endforeach()

set(failures 0)
macro(fail)
    message(SEND_ERROR ${ARGN})
    math(EXPR failures "${failures} + 1")
endmacro()

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install failed:\n${output}")
endif()

# Exactly these files, nothing left out and nothing else (no libraries, tests or headers).
set(expected
    bin/Tamrin
    bin/TamrinCompact
    share/applications/${APP_ID}.desktop
    share/applications/${APP_ID}Compact.desktop
    share/doc/tamrin/changelog.gz
    share/doc/tamrin/copyright
    share/icons/hicolor/32x32/apps/tamrin.png
    share/icons/hicolor/scalable/apps/tamrin.svg
    share/man/man1/Tamrin.1.gz
    share/man/man1/TamrinCompact.1.gz
    share/metainfo/${APP_ID}.metainfo.xml
)
file(GLOB_RECURSE installed RELATIVE "${PREFIX}" "${PREFIX}/*")
list(SORT installed)
list(SORT expected)
if(NOT installed STREQUAL expected)
    fail("installed:\n  ${installed}\nexpected:\n  ${expected}")
endif()

foreach(program Tamrin TamrinCompact)
    execute_process(COMMAND test -x "${PREFIX}/bin/${program}" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        fail("bin/${program} is not an executable file")
    endif()
endforeach()

# The 32 x 32 PNG is the very picture compiled into the programs.
set(png "${PREFIX}/share/icons/hicolor/32x32/apps/tamrin.png")
if(EXISTS "${png}")
    file(READ "${png}" header LIMIT 24 HEX)
    # The signature, then the IHDR chunk: length 13, "IHDR", width and height, big-endian.
    if(NOT header STREQUAL "89504e470d0a1a0a0000000d494844520000002000000020")
        fail("the installed icon is not a 32 x 32 PNG: ${header}")
    endif()
    file(SHA256 "${png}" installed_png)
    file(SHA256 "${SOURCE_DIR}/resources/tamrin.png" shown_png)
    if(NOT installed_png STREQUAL shown_png)
        fail("the installed icon is not the one the programs show")
    endif()
endif()
set(svg "${PREFIX}/share/icons/hicolor/scalable/apps/tamrin.svg")
if(EXISTS "${svg}")
    file(READ "${svg}" text)
    if(NOT text MATCHES "^<svg [^>]*viewBox=")
        fail("the scalable icon is not an SVG picture")
    endif()
endif()

# The keys of a desktop entry's main group, as entry_<key> (lines, not lists: values hold ";").
function(read_entry file)
    file(READ "${file}" text)
    string(REGEX REPLACE "^\\[Desktop Entry\\]\n" "" text "${text}")
    string(REGEX REPLACE "\n\\[.*" "" text "\n${text}")  # the groups that follow, if any
    foreach(key Type Name Comment Exec Icon Categories StartupWMClass)
        set(value "")
        if(text MATCHES "\n${key}=([^\n]*)")
            set(value "${CMAKE_MATCH_1}")
        endif()
        set(entry_${key} "${value}" PARENT_SCOPE)
    endforeach()
endfunction()

foreach(entry ${APP_ID} ${APP_ID}Compact)
    set(file "${PREFIX}/share/applications/${entry}.desktop")
    if(NOT EXISTS "${file}")
        continue()
    endif()
    read_entry("${file}")
    if(NOT entry_Type STREQUAL "Application")
        fail("${entry}: Type is '${entry_Type}'")
    endif()
    if(entry_Name STREQUAL "" OR entry_Comment STREQUAL "")
        fail("${entry}: no Name or no Comment")
    endif()
    if(NOT entry_Icon STREQUAL "tamrin")
        fail("${entry}: Icon is '${entry_Icon}', not the installed icon")
    endif()
    string(REPLACE ";" "|" categories "|${entry_Categories}|")
    if(NOT categories MATCHES "[|]Education[|]" OR NOT categories MATCHES "[|]Math[|]")
        fail("${entry}: Categories '${entry_Categories}' lack Education or Math")
    endif()
    # The entry starts an installed program, and the program's windows carry its name.
    string(REGEX REPLACE " .*" "" command "${entry_Exec}")
    if(command STREQUAL "" OR NOT EXISTS "${PREFIX}/bin/${command}")
        fail("${entry}: Exec '${entry_Exec}' is not an installed program")
    endif()
    if(NOT entry_StartupWMClass STREQUAL command)
        fail("${entry}: StartupWMClass '${entry_StartupWMClass}' is not the program '${command}'")
    endif()

    if(DESKTOP_FILE_VALIDATE)
        execute_process(COMMAND "${DESKTOP_FILE_VALIDATE}" "${file}"
            RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
        if(NOT status EQUAL 0 OR NOT output STREQUAL "")
            fail("${entry}: desktop-file-validate says:\n${output}")
        endif()
    endif()
endforeach()

if(NOT DESKTOP_FILE_VALIDATE)
    message(STATUS "desktop-file-validate not found: the entries were checked by this script only")
endif()
if(failures GREATER 0)
    message(FATAL_ERROR "${failures} check(s) failed")
endif()
message(STATUS "installed and checked in ${PREFIX}")
