# SPDX-License-Identifier: BSD-2-Clause
# pkg-config as a shell script uses it: every variable of tolvane.pc, its version and
# --libs give what the installed tool answers.

include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")
require_program(PKGCONF pkgconf pkgconf)

function(pkgconf)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env "${pkg_config_env}" "${PKGCONF}" ${ARGN}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE o ERROR_VARIABLE e)
  if(NOT rc EQUAL 0)
    fail("pkgconf ${ARGN} failed: ${e}")
  endif()
  set(out "${o}" PARENT_SCOPE)
  set(tool_failed "${tool_failed}" PARENT_SCOPE)
endfunction()

pkgconf(--validate tolvane)
set(values "")
foreach(key IN LISTS value_keys)
  if(key STREQUAL "version")
    pkgconf(--modversion tolvane)
  else()
    pkgconf(--variable=${key} tolvane)
  endif()
  string(APPEND values "${key}=${out}")
endforeach()
file(WRITE "${work}/values.txt" "${values}")
expect_values("pkgconf --variable" "${work}/values.txt")

# pkgconf ends --libs with a blank before the newline.
pkgconf(--libs tolvane)
string(REGEX REPLACE " *\n$" "\n" libs "${out}")
file(READ "${expected_ldflags}" ldflags)
expect("pkgconf --libs against --ldflags" "${libs}" "${ldflags}")
finish()
