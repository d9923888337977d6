# The demonstrator's picture file on Windows, for the Win32 front end and its tests. Included
# from the top-level CMakeLists.txt on Windows, before the front end's folder.
add_library(tamrin_windows_picture_file STATIC
    ${CMAKE_CURRENT_LIST_DIR}/replacement_file.h ${CMAKE_CURRENT_LIST_DIR}/replacement_file.cpp
    ${CMAKE_CURRENT_LIST_DIR}/picture_file.h ${CMAKE_CURRENT_LIST_DIR}/picture_file.cpp
)
target_include_directories(tamrin_windows_picture_file PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(tamrin_windows_picture_file PUBLIC tamrin_program)
