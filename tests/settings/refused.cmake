# SPDX-License-Identifier: BSD-2-Clause
# Every refused row of the table stops the configure, with a message that names the
# setting, the byte and the reader it would break. Each value is given in a cache script
# (-C), which passes it on byte for byte: -D would strip trailing white space itself.

include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/values.cmake")
include("${SOURCE_DIR}/cmake/literal.cmake")

# Trailing white space reaches configure only through a cache script or the cache editor.
list(APPEND refused_rows "TOLVANE_MAILUSER=palvern  => TOLVANE_MAILUSER holds white space")

set(n 0)
foreach(row IN LISTS refused_rows)
  string(FIND "${row}" " => " arrow REVERSE)
  string(SUBSTRING "${row}" 0 ${arrow} setting)
  math(EXPR arrow "${arrow} + 4")
  string(SUBSTRING "${row}" ${arrow} -1 reason)
  string(FIND "${setting}" "=" equals)
  string(SUBSTRING "${setting}" 0 ${equals} name)
  math(EXPR equals "${equals} + 1")
  string(SUBSTRING "${setting}" ${equals} -1 value)
  string(REPLACE "{semicolon}" ";" value "${value}")
  string(REPLACE "{semicolon}" ";" reason "${reason}")
  math(EXPR n "${n} + 1")
  set(dir "${WORK_DIR}/${n}")
  tolvane_cmake_literal(literal "${value}")
  file(WRITE "${dir}/settings.cmake" "set(${name} ${literal} CACHE STRING \"\")\n")
  configure("${dir}/build" -C "${dir}/settings.cmake")
  string(REGEX REPLACE "[ \n]+" " " flat "${configure_log}")
  string(FIND "${flat}" "${reason}" at)
  if(configure_rc EQUAL 0 OR at EQUAL -1)
    fail("${name}=[${value}] was not refused with '${reason}':\n${configure_log}")
  endif()
  if(EXISTS "${dir}/build/src/generated/settings.cpp")
    fail("${name}=[${value}] was refused only after the tool's source was written")
  endif()
endforeach()
message(STATUS "${n} values refused")

finish_test()
