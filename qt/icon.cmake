# The programs' icon, compiled in once and linked into both programs as :/icons/tamrin.png.
# tamrin.png and tamrin.svg are made by resources/make_icon.py.
add_library(tamrin_icon OBJECT)
qt_add_resources(tamrin_icon "icon"
    PREFIX "/icons"
    OPTIONS ${TAMRIN_RCC_OPTIONS}
    BASE "${PROJECT_SOURCE_DIR}/resources"
    FILES "${PROJECT_SOURCE_DIR}/resources/tamrin.png"
)

# The caption, icon and font both programs' windows share.
add_library(tamrin_window_look STATIC
    "${CMAKE_CURRENT_LIST_DIR}/window_look.h" "${CMAKE_CURRENT_LIST_DIR}/window_look.cpp")
target_include_directories(tamrin_window_look PUBLIC "${CMAKE_CURRENT_LIST_DIR}")
target_link_libraries(tamrin_window_look PUBLIC Qt6::Widgets tamrin_program)
