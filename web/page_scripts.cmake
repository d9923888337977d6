# The page's generated scripts, run as cmake -P with MODE and the files:
#   MODE=messages: the message kinds and keys of page_messages.def (INPUT) as the scripts'
#                  constants Kind and Key (OUTPUT).
#   MODE=embed:    the worker's script (INPUT) as the string constant workerSource (OUTPUT),
#                  from which the page makes its worker.
if(MODE STREQUAL "messages")
    file(STRINGS ${INPUT} lines REGEX "^TAMRIN_PAGE_(MESSAGE|KEY)\\(")
    set(kinds "")
    set(keys "")
    foreach(line ${lines})
        if(NOT line MATCHES "^TAMRIN_PAGE_(MESSAGE|KEY)\\(([A-Za-z0-9]+), ([0-9]+)\\)$")
            message(FATAL_ERROR "${INPUT}: cannot read \"${line}\"")
        endif()
        if(CMAKE_MATCH_1 STREQUAL "MESSAGE")
            string(APPEND kinds " ${CMAKE_MATCH_2}: ${CMAKE_MATCH_3},")
        else()
            string(APPEND keys " ${CMAKE_MATCH_2}: ${CMAKE_MATCH_3},")
        endif()
    endforeach()
    file(WRITE ${OUTPUT} "// Made by the build of page_messages.def.\n\"use strict\";\n\n"
        "const Kind = {${kinds} };\nconst Key = {${keys} };\n")
elseif(MODE STREQUAL "embed")
    file(READ ${INPUT} source)
    string(REPLACE "\\" "\\\\" source "${source}")
    string(REPLACE "\"" "\\\"" source "${source}")
    string(REPLACE "\r" "\\r" source "${source}")
    string(REPLACE "\n" "\\n" source "${source}")
    file(WRITE ${OUTPUT} "// Made by the build of the worker's script.\n"
        "const workerSource = \"${source}\";\n")
else()
    message(FATAL_ERROR "page_scripts.cmake: MODE is messages or embed")
endif()
