# The programs' icon, compiled in once and linked into both programs as :/icons/tamrin.png.
# tamrin.png and tamrin.svg are made by make_icon.py.
add_library(tamrin_icon OBJECT)
qt_add_resources(tamrin_icon "icon"
    PREFIX "/icons"
    BASE "${CMAKE_CURRENT_LIST_DIR}"
    FILES "${CMAKE_CURRENT_LIST_DIR}/tamrin.png"
)
