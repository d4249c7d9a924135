# SPDX-License-Identifier: BSD-2-Clause
# Every refused row of the table stops the configure, with a message that names the
# setting, the byte and the reader it would break. Each value is given in a cache script
# (-C), which passes it on byte for byte: -D would strip trailing white space itself.
# Each row reconfigures a copy of one tree configured with the defaults
# (reconfigure_copy, tests/lib.cmake).

include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/values.cmake")
include("${SOURCE_DIR}/cmake/literal.cmake")

# Trailing white space reaches configure only through a cache script or the cache editor.
list(APPEND refused_rows "TOLVANE_MAILUSER=palvern  => TOLVANE_MAILUSER holds white space")

configure_pristine("${WORK_DIR}/pristine")

# Configures DIR/build, a copy of the pristine tree, with the cache script
# DIR/settings.cmake, leaving out of the copy the entries the script sets.
function(reconfigure_with dir)
  file(READ "${dir}/settings.cmake" script)
  string(REGEX MATCHALL "set\\(([A-Za-z_]+) " given "${script}")
  set(names "")
  foreach(entry IN LISTS given)
    string(REGEX REPLACE "^set\\(([A-Za-z_]+) $" "\\1" name "${entry}")
    list(APPEND names "${name}")
  endforeach()
  list(JOIN names "|" names)
  reconfigure_copy("${WORK_DIR}/pristine" "${dir}/build" "${names}" -C "${dir}/settings.cmake")
  set(configure_rc "${configure_rc}" PARENT_SCOPE)
  set(configure_log "${configure_log}" PARENT_SCOPE)
endfunction()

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
  reconfigure_with("${dir}")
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

# An install folder is checked itself, also where a setting given by hand no longer
# follows it; and a relocatable build takes only folders below the prefix, since an
# absolute one would be written to wherever the tree is installed.
foreach(case IN ITEMS "libdir_by_hand|CMAKE_INSTALL_LIBDIR holds a line break"
                      "relocatable_bindir|CMAKE_INSTALL_BINDIR is the absolute path"
                      "relocatable_libdir|CMAKE_INSTALL_LIBDIR is the absolute path"
                      "relocatable_mandir|CMAKE_INSTALL_MANDIR is the absolute path")
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 name)
  list(GET case 1 reason)
  set(dir "${WORK_DIR}/${name}")
  if(name STREQUAL "libdir_by_hand")
    file(WRITE "${dir}/settings.cmake" "set(TOLVANE_LIBDIR /usr/lib/tv CACHE PATH \"\")
set(CMAKE_INSTALL_LIBDIR \"lib\\n.SH INJECTED SECTION\\nx\" CACHE PATH \"\")\n")
  elseif(name STREQUAL "relocatable_bindir")
    file(WRITE "${dir}/settings.cmake" "set(TOLVANE_RELOCATABLE ON CACHE BOOL \"\")
set(CMAKE_INSTALL_PREFIX /opt/tv CACHE PATH \"\")
set(CMAKE_INSTALL_BINDIR /opt/tv/bin CACHE PATH \"\")\n")
  elseif(name STREQUAL "relocatable_libdir")
    file(WRITE "${dir}/settings.cmake" "set(TOLVANE_RELOCATABLE ON CACHE BOOL \"\")
set(CMAKE_INSTALL_PREFIX /opt/tv CACHE PATH \"\")
set(CMAKE_INSTALL_LIBDIR /opt/tv/lib CACHE PATH \"\")\n")
  else()
    file(WRITE "${dir}/settings.cmake" "set(TOLVANE_RELOCATABLE ON CACHE BOOL \"\")
set(CMAKE_INSTALL_PREFIX /opt/tv CACHE PATH \"\")
set(CMAKE_INSTALL_MANDIR /opt/tv/share/man CACHE PATH \"\")\n")
  endif()
  reconfigure_with("${dir}")
  string(REGEX REPLACE "[ \n]+" " " flat "${configure_log}")
  string(FIND "${flat}" "${reason}" at)
  if(configure_rc EQUAL 0 OR at EQUAL -1)
    fail("${name} was not refused with '${reason}':\n${configure_log}")
  endif()
endforeach()

finish_test()
