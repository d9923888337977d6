# The Windows programs as a user gets them: each executable with its icon, manifest and version
# information, and, made from the two, a zip to run them from any folder and an installer (NSIS)
# with Start menu entries and an uninstaller. Included after the targets Tamrin and
# TamrinCompact exist; the zip and the installer are made by the default build.

find_program(TAMRIN_DEBIAN_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
find_program(TAMRIN_ZIP zip REQUIRED)
find_program(TAMRIN_MAKENSIS makensis REQUIRED)

set(tamrin_windows_resources_dir ${CMAKE_CURRENT_LIST_DIR})
set(tamrin_windows_out_dir ${CMAKE_BINARY_DIR}/windows-package)
set(TAMRIN_WINDOWS_ICO ${tamrin_windows_out_dir}/tamrin.ico)
# Every file of the zip and the installer, and the executables' headers, carry the build's one
# time (cmake/reproducible.cmake), so that the same sources give the same archive. A zip stores
# even seconds from 1980 on, so the time is taken down to one it can store.
math(EXPR tamrin_windows_epoch "${TAMRIN_SOURCE_DATE_EPOCH} / 2 * 2")
if(tamrin_windows_epoch LESS 315532800)
    set(tamrin_windows_epoch 315532800)
endif()
set(tamrin_windows_file_time "@${tamrin_windows_epoch}")

# 1.0 -> 1,0,0,0 for the version resource's numbers and 1.0.0.0 for the installer's.
string(REPLACE "." ";" tamrin_version_parts "${PROJECT_VERSION}")
list(LENGTH tamrin_version_parts tamrin_version_count)
while(tamrin_version_count LESS 4)
    list(APPEND tamrin_version_parts 0)
    math(EXPR tamrin_version_count "${tamrin_version_count} + 1")
endwhile()
list(JOIN tamrin_version_parts "," TAMRIN_RC_VERSION_COMMAS)
list(JOIN tamrin_version_parts "." TAMRIN_VERSION_QUAD)

add_custom_command(OUTPUT ${TAMRIN_WINDOWS_ICO}
    COMMAND ${TAMRIN_DEBIAN_PYTHON} ${tamrin_windows_resources_dir}/make_ico.py
        ${PROJECT_SOURCE_DIR}/resources/tamrin.png ${TAMRIN_WINDOWS_ICO}
    DEPENDS ${tamrin_windows_resources_dir}/make_ico.py ${PROJECT_SOURCE_DIR}/resources/tamrin.png
    VERBATIM)
add_custom_target(tamrin_windows_icon DEPENDS ${TAMRIN_WINDOWS_ICO})

# The icon, manifest and version information of one program, compiled by windres into it. The
# program's code finds the icon by windows/packaging/resource_ids.h. The link writes no time
# stamp into the file, so that the same sources give the same executable.
function(tamrin_add_windows_resources target description description_ru)
    set(TAMRIN_RC_NAME ${target})
    set(TAMRIN_RC_DESCRIPTION "${description}")
    set(TAMRIN_RC_DESCRIPTION_RU "${description_ru}")
    set(TAMRIN_RC_ICON ${TAMRIN_WINDOWS_ICO})
    set(TAMRIN_RC_MANIFEST ${tamrin_windows_resources_dir}/tamrin.manifest)
    set(rc ${tamrin_windows_out_dir}/${target}.rc)
    configure_file(${tamrin_windows_resources_dir}/tamrin.rc.in ${rc} @ONLY)
    target_sources(${target} PRIVATE ${rc})
    set_source_files_properties(${rc} TARGET_DIRECTORY ${target} PROPERTIES
        OBJECT_DEPENDS "${TAMRIN_WINDOWS_ICO};${TAMRIN_RC_MANIFEST}")
    target_include_directories(${target} PRIVATE ${tamrin_windows_resources_dir})
    add_dependencies(${target} tamrin_windows_icon)
    target_link_options(${target} PRIVATE -Wl,--no-insert-timestamp)
endfunction()

set(TAMRIN_DESCRIPTION
    "Tamrin: the triangles of one circle and one orthocentre touch one ellipse")
set(TAMRIN_DESCRIPTION_RU "Тамрин: эллипс как огибающая семейства треугольников")
set(TAMRIN_COMPACT_DESCRIPTION
    "Tamrin Compact: the triangles of one circle and one orthocentre and their ellipse")
set(TAMRIN_COMPACT_DESCRIPTION_RU
    "Тамрин, компактный вариант: эллипс как огибающая семейства треугольников")
tamrin_add_windows_resources(Tamrin "${TAMRIN_DESCRIPTION}" "${TAMRIN_DESCRIPTION_RU}")
tamrin_add_windows_resources(TamrinCompact
    "${TAMRIN_COMPACT_DESCRIPTION}" "${TAMRIN_COMPACT_DESCRIPTION_RU}")

# What the zip and the installer hold: the stripped programs, and the licence and read-me with
# Windows' line ends. strip writes the time it is told into the executable's header.
set(stage ${tamrin_windows_out_dir}/stage)
set(TAMRIN_WINDOWS_ZIP ${tamrin_windows_out_dir}/Tamrin-${PROJECT_VERSION}-windows-x86_64.zip)
set(TAMRIN_WINDOWS_INSTALLER ${tamrin_windows_out_dir}/Tamrin-${PROJECT_VERSION}-setup.exe)
set(TAMRIN_WINDOWS_PACKAGE_FILES Tamrin.exe TamrinCompact.exe LICENSE.txt README.txt)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${stage}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(${tamrin_windows_resources_dir}/README.txt.in ${stage}/README.txt @ONLY
    NEWLINE_STYLE CRLF)

set(staged_programs "")
foreach(program Tamrin TamrinCompact)
    add_custom_command(OUTPUT ${stage}/${program}.exe
        COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${tamrin_windows_epoch}
            ${CMAKE_STRIP} -o ${stage}/${program}.exe $<TARGET_FILE:${program}>
        DEPENDS ${program}
        VERBATIM)
    list(APPEND staged_programs ${stage}/${program}.exe)
endforeach()

set(TAMRIN_WINDOWS_MAKE_ZIP ${tamrin_windows_resources_dir}/make_zip.cmake)
add_custom_command(OUTPUT ${TAMRIN_WINDOWS_ZIP}
    COMMAND ${CMAKE_COMMAND} -DZIP=${TAMRIN_ZIP} -DSTAGE=${stage} -DOUTPUT=${TAMRIN_WINDOWS_ZIP}
        "-DFILES=${TAMRIN_WINDOWS_PACKAGE_FILES}" "-DFILE_TIME=${tamrin_windows_file_time}"
        -P ${TAMRIN_WINDOWS_MAKE_ZIP}
    DEPENDS ${staged_programs} ${stage}/LICENSE.txt ${stage}/README.txt ${TAMRIN_WINDOWS_MAKE_ZIP}
    VERBATIM)

set(TAMRIN_STAGE_DIR ${stage})
set(TAMRIN_INSTALLER ${TAMRIN_WINDOWS_INSTALLER})
set(TAMRIN_ICO ${TAMRIN_WINDOWS_ICO})
set(nsi ${tamrin_windows_out_dir}/installer.nsi)
configure_file(${tamrin_windows_resources_dir}/installer.nsi.in ${nsi} @ONLY)
# The zip's step fixes the staged files' time stamps, which the installer keeps.
add_custom_command(OUTPUT ${TAMRIN_WINDOWS_INSTALLER}
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${tamrin_windows_epoch}
        ${TAMRIN_MAKENSIS} -V2 -INPUTCHARSET UTF8 ${nsi}
    DEPENDS ${nsi} ${TAMRIN_WINDOWS_ZIP} ${TAMRIN_WINDOWS_ICO}
    VERBATIM)
add_custom_target(tamrin_windows_package ALL
    DEPENDS ${TAMRIN_WINDOWS_ZIP} ${TAMRIN_WINDOWS_INSTALLER})

if(NOT TAMRIN_BUILD_TESTS)
    return()
endif()

# The resources read back as Windows reads them, under wine.
configure_file(${tamrin_windows_resources_dir}/resource_expectations.h.in
    ${tamrin_windows_out_dir}/windows_resource_expectations.h @ONLY)
add_executable(windows_resources_test ${PROJECT_SOURCE_DIR}/windows/tests/windows_resources_test.cpp)
target_include_directories(windows_resources_test
    PRIVATE ${tamrin_windows_out_dir} ${tamrin_windows_resources_dir})
target_link_libraries(windows_resources_test PRIVATE version)
add_test(NAME WindowsPackage.Resources
    COMMAND windows_resources_test ${stage}/Tamrin.exe ${stage}/TamrinCompact.exe)

set(package_test ${PROJECT_SOURCE_DIR}/windows/tests/windows_package_test.sh)
add_test(NAME WindowsPackage.ImportsOnlySystemDlls
    COMMAND ${package_test} imports ${CMAKE_OBJDUMP} $<TARGET_FILE:Tamrin>
        $<TARGET_FILE:TamrinCompact>)
add_test(NAME WindowsPackage.ZipContents
    COMMAND ${package_test} zip ${CMAKE_COMMAND} ${TAMRIN_ZIP} ${TAMRIN_WINDOWS_ZIP} ${stage}
        ${TAMRIN_WINDOWS_MAKE_ZIP} ${tamrin_windows_file_time} ${TAMRIN_WINDOWS_PACKAGE_FILES})
# In the tests' wine prefix; it waits for the uninstaller, which runs on after its first
# process has returned.
add_test(NAME WindowsPackage.InstallAndUninstall
    COMMAND ${package_test} installer ${TAMRIN_WINDOWS_INSTALLER} ${TAMRIN_WINE_COMMAND})
# Its installer's and uninstaller's processes may take the foreground, where the window tests'
# keys and clicks go: never at the same time as those.
set_tests_properties(WindowsPackage.InstallAndUninstall PROPERTIES TIMEOUT 600
    RESOURCE_LOCK tamrin_windows_screen)
