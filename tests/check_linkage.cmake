# SPDX-License-Identifier: BSD-2-Clause
# Fails unless BINARY's only shared library is the C library: LIBC when given (musl's is
# "libc.so"), otherwise glibc's libc.so.N. With INTERPRETER, the program must also ask for
# that dynamic loader, which shows which C library it was built for. With STATIC=ON it must
# ask for no loader, need no shared library at all, and be position-independent: a
# static-pie.
#
# A dynamic BINARY must also import no function beyond the few the tool calls: under
# BIND_NOW each import is bound at every start, and one more (a memcpy that the compiler
# put in for a loop, say) is start-up time that no answer needs.
cmake_minimum_required(VERSION 3.25)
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
# What the tool calls, what the C runtime's start files and the hardening bring (aarch64's
# _start calls abort should main ever return to it), and what
# a relocatable tool calls where it makes no system call itself.
set(allowed __libc_start_main __errno_location write poll getgrnam getpwnam strerror stderr
  fprintf __stack_chk_fail __stack_chk_guard __cxa_finalize __gmon_start__ abort
  _ITM_registerTMCloneTable _ITM_deregisterTMCloneTable readlink access)
execute_process(COMMAND "${READELF}" -W --dyn-syms "${BINARY}" OUTPUT_VARIABLE symbols)
string(REGEX MATCHALL " UND [A-Za-z_][A-Za-z0-9_]*" imports "${symbols}")
list(TRANSFORM imports REPLACE "^ UND " "")
set(unexpected "")
foreach(symbol IN LISTS imports)
  # A fortified form of an allowed function is that function, checked.
  set(plain "${symbol}")
  if(symbol MATCHES "^__(.+)_chk$")
    set(plain "${CMAKE_MATCH_1}")
  endif()
  if(NOT symbol IN_LIST allowed AND NOT plain IN_LIST allowed)
    list(APPEND unexpected "${symbol}")
  endif()
endforeach()
if(unexpected)
  message(FATAL_ERROR "${BINARY} imports ${unexpected}, beyond the functions the tool calls")
endif()
message(STATUS "needs ${needed}; imports ${imports}")
