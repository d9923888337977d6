# The pages in headless Chromium against the desktop program (tamrin_web_reference, from
# qt/tests/CMakeLists.txt). They need the web build too: TAMRIN_WEB_BUILD_DIR names its folder
# (scripts/setup.sh test builds it first and passes it). Included from the top-level
# CMakeLists.txt in the native build.
set(TAMRIN_WEB_BUILD_DIR "" CACHE PATH
    "The Emscripten build folder of the web pages, for the browser tests (empty: skipped)")

# One ctest entry per group of browser tests, each with a browser of its own.
set(browser_test_groups PageLoadTest RunExactnessTest CompactRunTest KeysTest
    TransparentCornersTest DevicePixelRatioTest ViewportTest PhoneAndTabletTest ExplanationTest
    ErrorBoxTest Button2Test NestedRunsTest ModuleFailureTest FieldTextTest PictureNameTest
    PresentTest PageFocusTest OffThePageThreadTest WorkerFailureTest)
# The screen reader's and the keyboard's page, and each page as one file alone in a folder.
set(access_test_groups AccessibilityTest OneFileTest)
# The page laid out for a phone's or a small tablet's touch screen.
set(phone_test_groups PhoneTest)
set(browser_test_dir ${CMAKE_CURRENT_LIST_DIR}/browser)
# Debian's interpreter, which has Debian's selenium and PIL, whatever python3 comes first.
find_program(TAMRIN_DEBIAN_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)

foreach(group ${browser_test_groups} ${access_test_groups} ${phone_test_groups})
    set(module browser_test)
    if(group IN_LIST access_test_groups)
        set(module access_test)
    elseif(group IN_LIST phone_test_groups)
        set(module phone_test)
    endif()
    if(TAMRIN_WEB_BUILD_DIR)
        add_test(NAME BrowserTest.${group}
            COMMAND ${TAMRIN_DEBIAN_PYTHON} -m unittest -v ${module}.${group}
            WORKING_DIRECTORY ${browser_test_dir})
        set_tests_properties(BrowserTest.${group} PROPERTIES
            ENVIRONMENT "TAMRIN_WEB_PAGE_DIR=${TAMRIN_WEB_BUILD_DIR}/page;TAMRIN_WEB_REFERENCE=$<TARGET_FILE:tamrin_web_reference>"
            TIMEOUT 900)
    else()
        add_test(NAME BrowserTest.${group}
            COMMAND ${CMAKE_COMMAND} -E echo
                "No web build: configure with -DTAMRIN_WEB_BUILD_DIR=<the web build folder>")
        set_tests_properties(BrowserTest.${group} PROPERTIES
            SKIP_REGULAR_EXPRESSION "No web build")
    endif()
endforeach()

# The page's stylesheet and controls against the windows' control table, which the desktop's
# front ends place their controls by.
add_executable(control_places_table ${CMAKE_CURRENT_LIST_DIR}/control_places_table.cpp)
target_link_libraries(control_places_table PRIVATE tamrin_program)
add_test(NAME ControlPlacesTest
    COMMAND ${TAMRIN_DEBIAN_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/control_places_test.py
        $<TARGET_FILE:control_places_table> -v)
