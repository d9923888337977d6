# Tamrin, the demonstrator: its window as a library (so that tests can drive it) and the program.
add_library(tamrin_demonstrator STATIC
    demonstrator_form.h demonstrator_form.cpp
)
target_link_libraries(tamrin_demonstrator PUBLIC tamrin_platform_qt tamrin_window_look)

qt_add_executable(Tamrin demonstrator_main.cpp)
target_link_libraries(Tamrin PRIVATE tamrin_demonstrator tamrin_icon tamrin_program_identity)
