# GUI tests, on Qt's offscreen platform with a fixed 1280 x 1024 screen. Included from
# tests/CMakeLists.txt when the Qt programs are built.
find_package(Qt6 REQUIRED COMPONENTS Widgets Test)

set(TAMRIN_OFFSCREEN_CONFIG "${CMAKE_CURRENT_SOURCE_DIR}/data/offscreen-1280x1024.json")
set(TAMRIN_OFFSCREEN_FRAMED_CONFIG "${CMAKE_CURRENT_SOURCE_DIR}/data/offscreen-1280x1024-framed.json")

add_library(tamrin_gui_test_support STATIC
    bmp_reader.h bmp_reader.cpp
    composition.h composition.cpp
    gui_support.h gui_support.cpp
    memory_use.h memory_use.cpp
    qt_test_main.cpp
)
target_link_libraries(tamrin_gui_test_support PUBLIC tamrin_platform_qt Qt6::Test GTest::gtest)
target_compile_definitions(tamrin_gui_test_support PRIVATE
    TAMRIN_OFFSCREEN_CONFIG="${TAMRIN_OFFSCREEN_CONFIG}")

# Each test runs in a process of its own, on the offscreen platform. An optional second
# argument is a filter for tests that other entries run in their own set-up.
function(tamrin_add_gui_tests target)
    target_link_libraries(${target} PRIVATE tamrin_gui_test_support)
    set(filter "*")
    if(ARGC GREATER 1)
        set(filter "${ARGV1}")
    endif()
    gtest_discover_tests(${target}
        TEST_FILTER "${filter}"
        PROPERTIES
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen:configfile=${TAMRIN_OFFSCREEN_CONFIG}"
            TIMEOUT 120
        DISCOVERY_TIMEOUT 30
    )
endfunction()

add_executable(platform_qt_tests
    application_test.cpp
    form_test.cpp
    picture_file_test.cpp
    presenter_state_test.cpp
    presenter_test.cpp
    replacement_file_test.cpp
    window_surface_test.cpp
)
tamrin_add_gui_tests(platform_qt_tests)

add_executable(demonstrator_tests demonstrator_test.cpp)
target_link_libraries(demonstrator_tests PRIVATE tamrin_demonstrator)
tamrin_add_gui_tests(demonstrator_tests)

add_executable(compact_tests compact_test.cpp)
target_link_libraries(compact_tests PRIVATE tamrin_compact tamrin_icon)
tamrin_add_gui_tests(compact_tests "-CompactFramedTest.*")
# Once more with a window frame, where the outer size and the client size differ.
add_test(NAME CompactFramedTest.WithAWindowFrame
    COMMAND compact_tests --gtest_filter=CompactFramedTest.*)
set_tests_properties(CompactFramedTest.WithAWindowFrame PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen:configfile=${TAMRIN_OFFSCREEN_FRAMED_CONFIG}"
    TIMEOUT 120)

# Both programs' windows on the desktop: icon and fonts. The windows' headers by their folders.
# And the names and version each program announces, against its desktop entry.
add_executable(desktop_tests desktop_test.cpp program_identity_test.cpp)
target_include_directories(desktop_tests PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(desktop_tests PRIVATE tamrin_demonstrator tamrin_compact tamrin_icon
    tamrin_program_identity)
target_compile_definitions(desktop_tests PRIVATE TAMRIN_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    TAMRIN_APP_ID="${TAMRIN_APP_ID}" TAMRIN_PROJECT_VERSION="${PROJECT_VERSION}")
tamrin_add_gui_tests(desktop_tests)

# The controls' face on a system whose only fonts are the package's, and on one with only
# Liberation (where fontconfig's sans is Liberation Mono): a process of its own, on a font
# configuration it makes itself. Skipped where those packages are not installed.
add_executable(minimal_fonts_tests minimal_fonts_test.cpp private_fontconfig.h private_fontconfig.cpp)
target_include_directories(minimal_fonts_tests PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(minimal_fonts_tests PRIVATE tamrin_demonstrator tamrin_compact GTest::gtest)
string(REPLACE ";" " " font_packages "${TAMRIN_FONT_PACKAGES}")
target_compile_definitions(minimal_fonts_tests PRIVATE TAMRIN_FONT_PACKAGES="${font_packages}"
    TAMRIN_OFFSCREEN_CONFIG="${TAMRIN_OFFSCREEN_CONFIG}")
add_test(NAME MinimalFontsTest.ThePackagesFontsAlone COMMAND minimal_fonts_tests)
add_test(NAME MinimalFontsTest.LiberationAlone COMMAND minimal_fonts_tests)
set_tests_properties(MinimalFontsTest.LiberationAlone PROPERTIES
    ENVIRONMENT TAMRIN_TEST_FONT_PACKAGES=fonts-liberation2)
set_tests_properties(MinimalFontsTest.ThePackagesFontsAlone MinimalFontsTest.LiberationAlone
    PROPERTIES SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]" TIMEOUT 120)

# The same windows on screens scaled by a whole and a fractional factor, and unscaled.
add_executable(hidpi_tests hidpi_test.cpp)
target_link_libraries(hidpi_tests PRIVATE tamrin_demonstrator tamrin_gui_test_support)
foreach(scale 1 1.5 2)
    gtest_discover_tests(hidpi_tests
        TEST_SUFFIX "/Scale${scale}"
        PROPERTIES
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen:configfile=${TAMRIN_OFFSCREEN_CONFIG}"
            ENVIRONMENT_MODIFICATION "QT_SCALE_FACTOR=set:${scale}"
            TIMEOUT 120
        DISCOVERY_TIMEOUT 30
    )
endforeach()

# A window moved between screens of scale 1 and 2.
add_executable(screen_scale_tests screen_scale_test.cpp)
target_link_libraries(screen_scale_tests PRIVATE tamrin_gui_test_support)
gtest_discover_tests(screen_scale_tests
    PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_CURRENT_SOURCE_DIR}/data/offscreen-two-scales.json"
        TIMEOUT 120
    DISCOVERY_TIMEOUT 30
)

# Hostile input and faults: both programs' windows, by their folders.
add_executable(robustness_tests
    demonstrator_robustness_test.cpp
    compact_robustness_test.cpp
)
target_include_directories(robustness_tests PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(robustness_tests PRIVATE tamrin_demonstrator tamrin_compact
    tamrin_gui_test_support)
# Dozens of runs per test: minutes under the sanitizers on a slow machine.
# The fault child runs only as a child of its parent test, with a lowered file-size limit.
gtest_discover_tests(robustness_tests
    TEST_FILTER "-DemonstratorFaultChild.*"
    PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen:configfile=${TAMRIN_OFFSCREEN_CONFIG}"
        TIMEOUT 300
    DISCOVERY_TIMEOUT 30
)

# Offsets whose runs end in a floating-point error, through both programs.
add_executable(floating_point_error_tests floating_point_error_test.cpp)
target_include_directories(floating_point_error_tests PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(floating_point_error_tests PRIVATE tamrin_demonstrator tamrin_compact)
tamrin_add_gui_tests(floating_point_error_tests)

# Both programs' windows on real window systems: an X server with no window manager and with
# openbox, with openbox and a compositor, and the Wayland compositors weston and sway. Each
# set-up is one process.
# The window system's own answers (which window manager runs; when a compositor has taken
# over) come from the X server through xcb.
find_package(PkgConfig REQUIRED)
pkg_check_modules(TAMRIN_TEST_XCB REQUIRED IMPORTED_TARGET xcb)
add_library(tamrin_window_system_test_support STATIC window_system.h window_system.cpp)
# The tests act as another X client on their own connection.
target_link_libraries(tamrin_window_system_test_support
    PUBLIC tamrin_gui_test_support PRIVATE Qt6::Gui PkgConfig::TAMRIN_TEST_XCB)
# with_xvfb.sh waits with it for xcompmgr to redirect the windows.
add_executable(x11_await_compositing x11_await_compositing.cpp)
target_link_libraries(x11_await_compositing PRIVATE PkgConfig::TAMRIN_TEST_XCB)

# The sway tests click with it, through a virtual pointer; the tests find it beside them.
pkg_check_modules(TAMRIN_TEST_WAYLAND REQUIRED IMPORTED_TARGET wayland-client)
add_executable(wayland_click wayland_click.cpp)
target_link_libraries(wayland_click PRIVATE PkgConfig::TAMRIN_TEST_WAYLAND)

# An entry that runs many tests against a real window system: under the sanitizers, on a machine
# at several times its processors' load, sway's took minutes. Only a hang is meant to end it.
set(TAMRIN_WINDOW_SYSTEM_TIMEOUT 600)

add_executable(window_system_tests window_system_test.cpp)
target_include_directories(window_system_tests PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(window_system_tests PRIVATE tamrin_demonstrator tamrin_compact
    tamrin_window_system_test_support tamrin_program_identity)
add_dependencies(window_system_tests wayland_click)
foreach(setup xcb:none xcb:openbox xcb:openbox+xcompmgr wayland:weston wayland:sway)
    string(REPLACE ":" ";" parts "${setup}")
    list(GET parts 0 platform)
    list(GET parts 1 manager)
    if(platform STREQUAL "xcb")
        set(harness ${CMAKE_CURRENT_SOURCE_DIR}/with_xvfb.sh)
        set(environment "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/x11_lsan_suppressions.txt"
            "TAMRIN_X11_AWAIT_COMPOSITING=$<TARGET_FILE:x11_await_compositing>")
    else()
        set(harness ${CMAKE_CURRENT_SOURCE_DIR}/with_wayland.sh)
        set(environment "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/wayland_lsan_suppressions.txt:fast_unwind_on_malloc=0")
    endif()
    add_test(NAME WindowSystemTest.${platform}-${manager}
        COMMAND ${harness} ${manager} $<TARGET_FILE:window_system_tests>)
    set_tests_properties(WindowSystemTest.${platform}-${manager} PROPERTIES
        ENVIRONMENT "${environment}"
        SKIP_RETURN_CODE 77
        TIMEOUT ${TAMRIN_WINDOW_SYSTEM_TIMEOUT})
endforeach()

# Both programs on sway with the output at scale 2 and Qt's own factor 1.5 on top.
add_executable(wayland_scale_tests wayland_scale_test.cpp window_system.h window_system.cpp)
target_include_directories(wayland_scale_tests PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(wayland_scale_tests PRIVATE tamrin_demonstrator tamrin_compact
    tamrin_gui_test_support tamrin_program_identity)
add_test(NAME WaylandScaleTest.sway-2x1.5
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/with_wayland.sh sway
        env QT_SCALE_FACTOR=1.5 $<TARGET_FILE:wayland_scale_tests>)
set_tests_properties(WaylandScaleTest.sway-2x1.5 PROPERTIES
    ENVIRONMENT "TAMRIN_TEST_OUTPUT_SCALE=2;TAMRIN_TEST_WINDOW_MANAGER=sway;LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/wayland_lsan_suppressions.txt:fast_unwind_on_malloc=0"
    SKIP_RETURN_CODE 77
    TIMEOUT ${TAMRIN_WINDOW_SYSTEM_TIMEOUT})

# What an X server exposes of TamrinCompact's window again: no window manager, openbox, openbox
# with a compositor (which exposes nothing).
add_executable(compact_x11_tests compact_x11_test.cpp)
target_link_libraries(compact_x11_tests PRIVATE tamrin_compact tamrin_window_system_test_support)
foreach(wm none openbox openbox+xcompmgr)
    add_test(NAME CompactOnX11Test.WindowManager-${wm}
        COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/with_xvfb.sh ${wm} $<TARGET_FILE:compact_x11_tests>)
    set_tests_properties(CompactOnX11Test.WindowManager-${wm} PROPERTIES
        ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/x11_lsan_suppressions.txt;TAMRIN_X11_AWAIT_COMPOSITING=$<TARGET_FILE:x11_await_compositing>"
        SKIP_RETURN_CODE 77
        TIMEOUT ${TAMRIN_WINDOW_SYSTEM_TIMEOUT})
endforeach()

# TamrinCompact under a window manager that ignores the maximised state a window is mapped
# with, as a busy one can: the program asks again, and its run draws for the maximised window.
add_executable(x11_stubborn_wm x11_stubborn_wm.cpp)
target_link_libraries(x11_stubborn_wm PRIVATE PkgConfig::TAMRIN_TEST_XCB)
add_test(NAME CompactOnX11Test.MaximisedAlthoughTheWindowManagerIgnoredTheFirstRequest
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/with_xvfb.sh none
        ${CMAKE_CURRENT_SOURCE_DIR}/compact_maximize_test.py $<TARGET_FILE:TamrinCompact>
        $<TARGET_FILE:x11_stubborn_wm>)
set_tests_properties(CompactOnX11Test.MaximisedAlthoughTheWindowManagerIgnoredTheFirstRequest
    PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT ${TAMRIN_WINDOW_SYSTEM_TIMEOUT})

# Both programs as a screen reader finds them through the AT-SPI bus, and worked by the keyboard
# alone: a private D-Bus session, the AT-SPI bus, openbox on Xvfb, real keys from xdotool.
add_test(NAME Accessibility.ControlsFigureAndKeyboardThroughAtSpi
    COMMAND sh -c "command -v dbus-run-session >/dev/null || { echo 'dbus-run-session is not installed' >&2; exit 77; }; exec dbus-run-session -- \"$@\"" sh
        ${CMAKE_CURRENT_SOURCE_DIR}/with_xvfb.sh openbox
        ${CMAKE_CURRENT_SOURCE_DIR}/accessibility_test.py $<TARGET_FILE:Tamrin>
        $<TARGET_FILE:TamrinCompact> ${CMAKE_CURRENT_BINARY_DIR}/accessibility-test)
set_tests_properties(Accessibility.ControlsFigureAndKeyboardThroughAtSpi PROPERTIES
    SKIP_RETURN_CODE 77 TIMEOUT ${TAMRIN_WINDOW_SYSTEM_TIMEOUT})

# Started where no display can be opened, each program says so in one line and fails.
foreach(program Tamrin TamrinCompact)
    foreach(display unset unreachable)
        add_test(NAME NoDisplay.${program}-${display}
            COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}> -DDISPLAY_CASE=${display}
                -P ${CMAKE_CURRENT_SOURCE_DIR}/no_display_test.cmake)
        set_tests_properties(NoDisplay.${program}-${display} PROPERTIES
            ENVIRONMENT_MODIFICATION "DISPLAY=unset:;WAYLAND_DISPLAY=unset:;QT_QPA_PLATFORM=unset:"
            TIMEOUT 60)
    endforeach()
endforeach()

# The desktop program as the browser tests' reference: a run on a screen of a page's size,
# written out as the page's canvas holds it (web_tests.cmake).
add_executable(tamrin_web_reference web_reference.cpp)
target_include_directories(tamrin_web_reference PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(tamrin_web_reference PRIVATE tamrin_demonstrator tamrin_compact
    tamrin_gui_test_support)
