# TamrinCompact, the compact variant: its window as a library (so that tests can drive it) and
# the program.
add_library(tamrin_compact STATIC
    compact_form.h compact_form.cpp
)
target_link_libraries(tamrin_compact PUBLIC tamrin_platform_qt tamrin_window_look)

qt_add_executable(TamrinCompact compact_main.cpp)
target_link_libraries(TamrinCompact PRIVATE tamrin_compact tamrin_icon tamrin_program_identity)
