# Cross-compiles for 64-bit Windows with Debian's MinGW-w64, and runs what it builds under Wine.
#   cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# The -posix compilers: the -win32 thread model has no std::mutex, which GoogleTest needs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TAMRIN_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TAMRIN_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TAMRIN_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TAMRIN_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TAMRIN_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Statically linked: the programs then import only system DLLs, and no MinGW run time (libstdc++,
# libgcc, winpthread) has to travel with them.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# ctest and gtest_discover_tests run the executables through Wine. /usr/bin/wine is a wrapper
# that wants the 32-bit Wine as well; the 64-bit loader needs nothing else.
set(TAMRIN_WINE /usr/lib/wine/wine64 CACHE FILEPATH "Wine's 64-bit loader")
# Debian's Wine has no preloader to keep its fixed addresses free. Its loader sits at 0x7d000000,
# and the kernel starts the heap anywhere in the 1 GB above it: about one start of Wine in 400
# found it on the page Wine needs at 0x7ffe0000 and failed ("failed to map the shared user
# data"). Without address randomisation the heap starts right after the loader, at 0x7d005000.
# Wine maps file names through the Unix locale's character set; with none (a fresh root has no
# LANG), "F_абв.bmp" becomes "F_###.bmp". C.UTF-8 is built into Debian's libc.
# Whatever starts Wine itself (a test's script) should start it so: TAMRIN_WINE_COMMAND.
set(TAMRIN_WINE_COMMAND env LC_ALL=C.UTF-8 setarch x86_64 -R ${TAMRIN_WINE})
set(CMAKE_CROSSCOMPILING_EMULATOR ${TAMRIN_WINE_COMMAND})
