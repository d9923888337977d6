# The same sources give the same bytes wherever, whenever and by whomever they are built: the
# package, the Windows zip and installer, and the page (scripts/check_reproducible.sh checks it).
# Included from the top-level CMakeLists.txt before any target.

# The one time that whatever the build dates carries: SOURCE_DATE_EPOCH where the environment sets
# it when configuring, else the last commit's time, else (sources without git, such as an export
# of them) the release day's noon (UTC).
function(tamrin_source_date_epoch result)
    if(DEFINED ENV{SOURCE_DATE_EPOCH})
        set(epoch "$ENV{SOURCE_DATE_EPOCH}")
        set(origin "SOURCE_DATE_EPOCH")
    else()
        find_package(Git QUIET)
        set(epoch "")
        if(GIT_FOUND)
            # Only a repository of these sources: not one that a copy of them sits in.
            execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --show-toplevel
                WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
                RESULT_VARIABLE status)
            file(REAL_PATH "${PROJECT_SOURCE_DIR}" source_dir)
            if(status EQUAL 0)
                file(REAL_PATH "${top}" top)
            endif()
            if(status EQUAL 0 AND top STREQUAL source_dir)
                execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
                set(origin "the last commit")
                # A new commit or checkout dates the next build anew.
                execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --absolute-git-dir
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE git_dir OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
                if(EXISTS "${git_dir}/logs/HEAD")
                    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY
                        CMAKE_CONFIGURE_DEPENDS "${git_dir}/logs/HEAD")
                endif()
            endif()
        endif()
        if(epoch STREQUAL "")
            if(EXISTS ${PROJECT_SOURCE_DIR}/.git)
                # No git, or another user's clone, which git refuses to read.
                message(WARNING "No git read the last commit of ${PROJECT_SOURCE_DIR}: the "
                    "build is dated the release day instead (set SOURCE_DATE_EPOCH to choose)")
            endif()
            execute_process(COMMAND date -u -d "${TAMRIN_RELEASE_DATE} 12:00:00 UTC" +%s
                OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
            set(origin "the release day")
        endif()
    endif()
    if(NOT epoch MATCHES "^[0-9]+$")
        message(FATAL_ERROR "SOURCE_DATE_EPOCH must be seconds since 1970, not \"${epoch}\"")
    endif()
    message(STATUS "Dated ${epoch} (${origin})")
    set(${result} ${epoch} PARENT_SCOPE)
endfunction()
tamrin_source_date_epoch(TAMRIN_SOURCE_DATE_EPOCH)

# Debug information and __FILE__ name the sources "." and the build folder "build", wherever the
# two are: a program's GNU build ID is taken over its debug information too. GCC takes the last
# map that matches and clang the longest, so the folder inside the other comes last.
function(tamrin_map_build_paths)
    set(maps "${PROJECT_SOURCE_DIR}=." "${PROJECT_BINARY_DIR}=build")
    string(LENGTH "${PROJECT_SOURCE_DIR}" source_length)
    string(LENGTH "${PROJECT_BINARY_DIR}" binary_length)
    if(source_length GREATER binary_length)
        list(REVERSE maps)
    endif()
    foreach(map ${maps})
        add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${map}>")
    endforeach()
endfunction()
tamrin_map_build_paths()

# rcc's newer formats store each file's modification time, which is when it was checked out; the
# first format stores none.
set(TAMRIN_RCC_OPTIONS --format-version 1)

# cpack dates every member of the package by SOURCE_DATE_EPOCH in its own environment, whoever
# starts it, and otherwise by the time it runs.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackReproducible.cmake)
file(WRITE ${CPACK_PROJECT_CONFIG_FILE}
    "set(ENV{SOURCE_DATE_EPOCH} ${TAMRIN_SOURCE_DATE_EPOCH})\n")
