# Starts PROGRAM with --version or --help where no display can be opened (ctest has taken
# DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM away) and checks that it answers on standard
# output and exits with status 0, opening no window.
#   cmake -DPROGRAM=path -DOPTION=--version|--help -DVERSION=1.0 -P information_options_test.cmake
execute_process(COMMAND "${PROGRAM}" "${OPTION}"
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 30)

get_filename_component(name "${PROGRAM}" NAME)
if(NOT status STREQUAL "0")
    message(FATAL_ERROR "${name} ${OPTION} exited with ${status}\n${errors}${output}")
endif()
if(NOT errors STREQUAL "")
    message(FATAL_ERROR "${name} ${OPTION} wrote to standard error:\n${errors}")
endif()
if(OPTION STREQUAL "--version")
    set(expected "^${name} ${VERSION}\n$")
elseif(OPTION STREQUAL "--help")
    set(expected "^Usage: ${name} \\[--help \\| --version\\]\n.*--version[^\n]*version.*\n$")
else()
    message(FATAL_ERROR "OPTION must be --version or --help")
endif()
if(NOT output MATCHES "${expected}")
    message(FATAL_ERROR "${name} ${OPTION} printed, against ${expected}:\n${output}")
endif()
message(STATUS "${name} ${OPTION}:\n${output}")
