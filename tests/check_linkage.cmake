# Fails unless BINARY's only shared library is the C library.
execute_process(COMMAND "${READELF}" -d "${BINARY}" OUTPUT_VARIABLE dynamic
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${READELF} -d ${BINARY} failed")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]*\\]" needed "${dynamic}")
string(REGEX REPLACE "\\(NEEDED\\)[^[]*\\[([^]]*)\\]" "\\1" needed "${needed}")
if(NOT needed MATCHES "^libc\\.so[.0-9]*$")
  message(FATAL_ERROR "${BINARY} needs '${needed}'; it should need the C library alone")
endif()
message(STATUS "needs ${needed}")
