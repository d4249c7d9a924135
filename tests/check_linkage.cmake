# SPDX-License-Identifier: BSD-2-Clause
# Fails unless BINARY's only shared library is the C library: LIBC when given (musl's is
# "libc.so"), otherwise glibc's libc.so.N. With INTERPRETER, the program must also ask for
# that dynamic loader, which shows which C library it was built for. With STATIC=ON it must
# ask for no loader, need no shared library at all, and be position-independent: a
# static-pie.
execute_process(COMMAND "${READELF}" -h -d -l "${BINARY}" OUTPUT_VARIABLE dynamic
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${READELF} -d -l ${BINARY} failed")
endif()
if(STATIC)
  if(dynamic MATCHES "program interpreter" OR dynamic MATCHES "\\(NEEDED\\)")
    message(FATAL_ERROR "${BINARY} is not one static executable:\n${dynamic}")
  endif()
  # A static-pie: it relocates itself, so that its code too is loaded at a random address.
  if(NOT dynamic MATCHES "Type: +DYN")
    message(FATAL_ERROR "${BINARY} is not a static-pie executable:\n${dynamic}")
  endif()
  message(STATUS "static-pie: no loader, no shared library")
  return()
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]*\\]" needed "${dynamic}")
string(REGEX REPLACE "\\(NEEDED\\)[^[]*\\[([^]]*)\\]" "\\1" needed "${needed}")
# The loader itself may be named too: on aarch64 the stack protector's canary,
# __stack_chk_guard, lives in glibc's loader, which is loaded before the program anyway.
if(INTERPRETER)
  get_filename_component(loader "${INTERPRETER}" NAME)
  list(REMOVE_ITEM needed "${loader}")
endif()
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
