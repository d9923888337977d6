# The zip of the Windows programs, the same bytes from the same files whenever it is made: every
# file gets one fixed time and mode first, and zip stores no extra fields (-X: no Unix time
# stamps or owners) and the files in the order given, without folder entries (-D).
#   cmake -DZIP=zip -DSTAGE=DIR -DOUTPUT=FILE.zip "-DFILES=a;b" "-DFILE_TIME=2026-12-23 12:00 UTC"
#         -P make_zip.cmake
foreach(variable ZIP STAGE OUTPUT FILES FILE_TIME)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "make_zip.cmake needs -D${variable}=...")
    endif()
endforeach()

foreach(file ${FILES})
    execute_process(COMMAND touch -d "${FILE_TIME}" ${STAGE}/${file} COMMAND_ERROR_IS_FATAL ANY)
    file(CHMOD ${STAGE}/${file} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()
file(REMOVE ${OUTPUT})
# zip writes DOS times in local time: UTC makes them the same on every machine.
execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${ZIP} -X -D -q -9 ${OUTPUT} ${FILES}
    WORKING_DIRECTORY ${STAGE} COMMAND_ERROR_IS_FATAL ANY)
