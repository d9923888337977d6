# What every test folder takes: GoogleTest, and the harness that runs a command on a private X
# server. Included from the top-level CMakeLists.txt before the layers' and front ends' folders.
if(EMSCRIPTEN OR WIN32)
    # Debian has GoogleTest for the host only; its sources (libgtest-dev) are built here, and
    # for WebAssembly without threads, which plain WebAssembly has none of.
    set(TAMRIN_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources")
    if(EMSCRIPTEN)
        set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
    endif()
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(${TAMRIN_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endif()
if(NOT EMSCRIPTEN AND NOT WIN32)
    find_package(GTest REQUIRED)
endif()
include(GoogleTest)

set(TAMRIN_WITH_XVFB ${CMAKE_CURRENT_LIST_DIR}/with_xvfb.sh)
set(TAMRIN_ANNOUNCE ${CMAKE_CURRENT_LIST_DIR}/announce.sh)
