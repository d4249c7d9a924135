# SPDX-License-Identifier: BSD-2-Clause
# Reads BINARY as a distribution's hardening check does, with readelf alone: a
# position-independent executable, full RELRO (a GNU_RELRO segment and BIND_NOW), a stack
# that is not executable, the stack protector's canary (__stack_chk_fail among its
# symbols) and, with glibc (FORTIFY=ON), fortified C library calls (some __*_chk). A static
# BINARY (STATIC=ON) must also have no interpreter, need no shared library and carry a
# build-id. EXPECT=hardened fails on anything missing; EXPECT=unhardened fails unless the
# canary, the fortified calls and BIND_NOW are all missing, which shows that the check
# sees their absence.

cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND "${READELF}" -W -h -l -d -n --dyn-syms -s "${BINARY}"
                OUTPUT_VARIABLE elf RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${READELF} cannot read ${BINARY}")
endif()

set(missing "")
if(NOT elf MATCHES "Type: +DYN")
  list(APPEND missing pie)
endif()
if(NOT elf MATCHES "\n +GNU_RELRO ")
  list(APPEND missing relro)
endif()
if(NOT elf MATCHES "\\(FLAGS\\)[^\n]*BIND_NOW" AND NOT elf MATCHES "\\(FLAGS_1\\)[^\n]* NOW")
  list(APPEND missing bind_now)
endif()
if(NOT elf MATCHES "\n +GNU_STACK [^\n]* RW +0x")
  list(APPEND missing noexecstack)
endif()
if(NOT elf MATCHES " __stack_chk_fail")
  list(APPEND missing canary)
endif()
if(FORTIFY AND NOT elf MATCHES " __[a-z]+_chk(@|\n| )")
  list(APPEND missing fortify)
endif()
if(STATIC)
  if(elf MATCHES "program interpreter" OR elf MATCHES "\\(NEEDED\\)")
    list(APPEND missing static)
  endif()
  if(NOT elf MATCHES "Build ID: [0-9a-f]+")
    list(APPEND missing build_id)
  endif()
endif()

if(EXPECT STREQUAL "unhardened")
  foreach(property IN ITEMS canary bind_now)
    if(NOT property IN_LIST missing)
      message(FATAL_ERROR "${BINARY}, built without hardening, still shows ${property}: "
                          "the check cannot tell")
    endif()
  endforeach()
  if(FORTIFY AND NOT fortify IN_LIST missing)
    message(FATAL_ERROR "${BINARY}, built without hardening, still shows fortify")
  endif()
  message(STATUS "without hardening, missing: ${missing}")
elseif(missing)
  message(FATAL_ERROR "${BINARY} is not hardened: missing ${missing}")
else()
  message(STATUS "${BINARY}: hardened")
endif()
