# Starts PROGRAM where no display can be opened (ctest has taken DISPLAY, WAYLAND_DISPLAY and
# QT_QPA_PLATFORM away) and checks that it says so in one line on standard error and exits with
# a failure status, instead of aborting.
#   cmake -DPROGRAM=path -DDISPLAY_CASE=unset|unreachable -P no_display_test.cmake
if(DISPLAY_CASE STREQUAL "unreachable")
    set(ENV{DISPLAY} ":65000")  # no server listens there
elseif(NOT DISPLAY_CASE STREQUAL "unset")
    message(FATAL_ERROR "DISPLAY_CASE must be unset or unreachable")
endif()

execute_process(COMMAND "${PROGRAM}"
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 30)

get_filename_component(name "${PROGRAM}" NAME)
if(NOT status MATCHES "^[0-9]+$")
    message(FATAL_ERROR "${name} did not exit by itself: ${status}\n${errors}")
endif()
if(status EQUAL 0 OR status GREATER 125)
    message(FATAL_ERROR "${name} exited with status ${status}\n${errors}")
endif()
string(REGEX MATCHALL "\n" newlines "${errors}")
list(LENGTH newlines lines)
if(NOT lines EQUAL 1 OR NOT errors MATCHES "^${name}: cannot open a display: [^\n]+\n$")
    message(FATAL_ERROR "not one clear line on standard error:\n${errors}")
endif()
if(NOT output STREQUAL "")
    message(FATAL_ERROR "unexpected standard output:\n${output}")
endif()
message(STATUS "${name}, status ${status}: ${errors}")
