# SPDX-License-Identifier: BSD-2-Clause
# Fails unless BINARY's only shared library is the C library: LIBC when given (musl's is
# "libc.so"), otherwise glibc's libc.so.N. With INTERPRETER, the program must also ask for
# that dynamic loader, which shows which C library it was built for. With STATIC=ON it must
# ask for no loader, need no shared library at all, and be a plain executable, not a
# position-independent one.
execute_process(COMMAND "${READELF}" -h -d -l "${BINARY}" OUTPUT_VARIABLE dynamic
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${READELF} -d -l ${BINARY} failed")
endif()
if(STATIC)
  if(dynamic MATCHES "program interpreter" OR dynamic MATCHES "\\(NEEDED\\)")
    message(FATAL_ERROR "${BINARY} is not one static executable:\n${dynamic}")
  endif()
  # Plain static, not static-pie, which would relocate itself before main.
  if(NOT dynamic MATCHES "Type: +EXEC")
    message(FATAL_ERROR "${BINARY} is not a plain static executable:\n${dynamic}")
  endif()
  message(STATUS "static: no loader, no shared library")
  return()
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]*\\]" needed "${dynamic}")
string(REGEX REPLACE "\\(NEEDED\\)[^[]*\\[([^]]*)\\]" "\\1" needed "${needed}")
if(LIBC)
  string(REPLACE "." "\\." libc_pattern "${LIBC}")
else()
  set(libc_pattern "libc\\.so[.0-9]*")
endif()
if(NOT needed MATCHES "^${libc_pattern}$")
  message(FATAL_ERROR "${BINARY} needs '${needed}'; it should need the C library alone")
endif()
if(INTERPRETER AND NOT dynamic MATCHES "program interpreter: ${INTERPRETER}\\]")
  message(FATAL_ERROR "${BINARY} does not ask for the loader ${INTERPRETER}:\n${dynamic}")
endif()
message(STATUS "needs ${needed}")
