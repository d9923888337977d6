# The Qt half: the application object, the forms with their window surface, the picture and
# shape controls and the picture file. Included from platform/CMakeLists.txt.
find_package(Qt6 REQUIRED COMPONENTS Widgets Gui)
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
# The presenter thread talks to the window systems themselves: X11 through Qt's own xcb
# connection, Wayland through a subsurface on Qt's display connection.
pkg_check_modules(TAMRIN_WINDOW_SYSTEMS REQUIRED IMPORTED_TARGET xcb wayland-client)

add_library(tamrin_platform_qt STATIC
    application.h application.cpp
    desktop_colors.h desktop_colors.cpp
    display.h display.cpp
    fonts.h fonts.cpp
    form.h form.cpp
    normal_frame_geometry.h normal_frame_geometry.cpp
    image.h image.cpp
    key_press.h
    picture_file.h picture_file.cpp
    presenter.h presenter.cpp
    replacement_file.h replacement_file.cpp
    shape.h shape.cpp
    wayland_transfer.h wayland_transfer.cpp
    window_surface.h window_surface.cpp
    xcb_transfer.h xcb_transfer.cpp
)
target_include_directories(tamrin_platform_qt PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(tamrin_platform_qt PUBLIC tamrin_canvas tamrin_geometry Qt6::Widgets
    PRIVATE Qt6::GuiPrivate PkgConfig::TAMRIN_WINDOW_SYSTEMS Threads::Threads)

include(${PROJECT_SOURCE_DIR}/resources/icon.cmake)
