# Makes the comma-decimal locale ru_RU.UTF-8 in OUTPUT for the locale test. Where it cannot be
# made (localedef without the locales package's sources, as on a minimal Debian), it says why
# and still succeeds: that one test then skips, and nothing else depends on the locale.
#   cmake -DLOCALEDEF=path -DOUTPUT=dir -P make_comma_locale.cmake
execute_process(COMMAND "${LOCALEDEF}" -i ru_RU -f UTF-8 "${OUTPUT}/ru_RU.UTF-8"
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
# localedef exits with 1 for mere warnings, having written the locale all the same.
if(EXISTS "${OUTPUT}/ru_RU.UTF-8/LC_NUMERIC")
    message(STATUS "made ${OUTPUT}/ru_RU.UTF-8")
else()
    message(STATUS "cannot make the locale ru_RU.UTF-8 (status ${status}; the Debian package "
        "locales provides its sources), so the locale test will skip:\n${output}${errors}")
endif()
