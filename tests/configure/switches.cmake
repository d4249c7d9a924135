# SPDX-License-Identifier: BSD-2-Clause
# The project's switches take CMake's boolean words, in any case, and 1 and 0; any other
# value stops configure, naming the switch and saying what CMake would have taken it as.
# Every switch is checked, and a parent project's plain variable as a -D value is.
include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")

# Configures with ARGN in WORK_DIR/NAME. The switch check runs before project(), which the
# prefix check after it also does; a prefix that the latter refuses stops configure there,
# so a value the switch check took is known by that refusal, without a whole configure.
set(stop "-DCMAKE_INSTALL_PREFIX:PATH=/x/../stop")
set(stopped "CMAKE_INSTALL_PREFIX holds a '..' component")
function(switch_verdict name)
  configure("${WORK_DIR}/${name}" ${ARGN})
  string(REGEX REPLACE "[ \n]+" " " said "${configure_log}")
  set(said "${said}" PARENT_SCOPE)
  set(configure_rc "${configure_rc}" PARENT_SCOPE)
endfunction()

# value | how CMake takes it: "accept" for a switch word, otherwise ON or OFF, which the
# refusal must name. "<empty>" stands for the empty value.
set(rows
  "ON|accept" "on|accept" "oN|accept" "OFF|accept" "off|accept" "Off|accept"
  "YES|accept" "yes|accept" "NO|accept" "no|accept" "TRUE|accept" "True|accept"
  "FALSE|accept" "false|accept" "Y|accept" "y|accept" "N|accept" "n|accept"
  "1|accept" "0|accept"
  # Other numbers are true to if() on a variable, 0.0 and 00 included.
  "2|ON" "10|ON" "-1|ON" "0.0|ON" "00|ON" "01|ON"
  # CMake's other false words, and text, typos above all.
  "<empty>|OFF" "IGNORE|OFF" "ignore|OFF" "NOTFOUND|OFF" "TOLVANE-NOTFOUND|OFF"
  "-NOTFOUND|OFF" "nope|ON" "of|ON" "ONN|ON" "notfound|ON" "yes please|ON")
set(index 0)
foreach(row IN LISTS rows)
  string(FIND "${row}" "|" bar)
  string(SUBSTRING "${row}" 0 ${bar} value)
  math(EXPR bar "${bar} + 1")
  string(SUBSTRING "${row}" ${bar} -1 verdict)
  if(value STREQUAL "<empty>")
    set(value "")
  endif()
  math(EXPR index "${index} + 1")
  switch_verdict(word${index} "-DTOLVANE_HARDENING=${value}" "${stop}")
  string(FIND "${said}" "TOLVANE_HARDENING is a switch" refused_at)
  string(FIND "${said}" "${stopped}" stopped_at)
  if(verdict STREQUAL "accept")
    if(NOT refused_at EQUAL -1 OR stopped_at EQUAL -1)
      fail("-DTOLVANE_HARDENING=${value} was not taken:\n${configure_log}")
    endif()
  else()
    string(FIND "${said}" "not '${value}', which CMake would take as ${verdict}" named_at)
    if(configure_rc EQUAL 0 OR refused_at EQUAL -1 OR named_at EQUAL -1)
      fail("-DTOLVANE_HARDENING=${value} was not refused as taken for ${verdict}:\n"
           "${configure_log}")
    endif()
  endif()
endforeach()

# Every switch the project has, by its name: read from the option() calls of the build's
# CMakeLists.txt files and cmake/ modules, so that a switch added without a place in
# configure's check fails here.
set(switches "")
file(GLOB_RECURSE lists "${SOURCE_DIR}/CMakeLists.txt" "${SOURCE_DIR}/cmake/*.cmake")
foreach(list_file IN LISTS lists)
  file(RELATIVE_PATH relative "${SOURCE_DIR}" "${list_file}")
  # The build trees below the clone hold no sources of their own.
  if(relative MATCHES "^build/")
    continue()
  endif()
  # Read whole, not as lines: a line with a bracket or ';' would not stay one list item.
  file(READ "${list_file}" text)
  string(REGEX MATCHALL "option\\(TOLVANE_[A-Z_]+" found "${text}")
  foreach(call IN LISTS found)
    string(SUBSTRING "${call}" 7 -1 name)
    list(APPEND switches "${name}")
  endforeach()
endforeach()
list(REMOVE_DUPLICATES switches)
list(LENGTH switches switch_count)
if(switch_count LESS 13)
  string(JOIN " " named ${switches})
  fail("only ${switch_count} switches found in the sources' option() calls: ${named}")
endif()
foreach(switch IN LISTS switches)
  switch_verdict(${switch} "-D${switch}=perhaps" "${stop}")
  string(FIND "${said}" "${switch} is a switch and takes ON or OFF" at)
  if(configure_rc EQUAL 0 OR at EQUAL -1)
    fail("-D${switch}=perhaps was not refused naming the switch:\n${configure_log}")
  endif()
endforeach()

# A parent project that sets a switch as a plain variable before add_subdirectory: the
# value the build would use is held to the same words. The accepted one configures whole.
foreach(row IN ITEMS "nope|1" "OFF|0")
  string(REPLACE "|" ";" row "${row}")
  list(GET row 0 value)
  list(GET row 1 refused)
  set(parent "${WORK_DIR}/parent-${value}")
  file(WRITE "${parent}/CMakeLists.txt" "cmake_minimum_required(VERSION 3.25)
project(parent NONE)
set(TOLVANE_HARDENING ${value})
add_subdirectory([[${SOURCE_DIR}]] tolvane)
")
  execute_process(COMMAND "${CMAKE_COMMAND}" -S "${parent}" -B "${parent}/build"
                          -G "${GENERATOR}" "-DCMAKE_CXX_COMPILER=${CXX}" -DBUILD_TESTING=OFF
                  RESULT_VARIABLE rc OUTPUT_VARIABLE o ERROR_VARIABLE o)
  string(REGEX REPLACE "[ \n]+" " " said "${o}")
  string(FIND "${said}" "TOLVANE_HARDENING is a switch and takes ON or OFF" at)
  if(refused AND (rc EQUAL 0 OR at EQUAL -1))
    fail("a parent's set(TOLVANE_HARDENING ${value}) was not refused:\n${o}")
  elseif(NOT refused AND NOT rc EQUAL 0)
    fail("a parent's set(TOLVANE_HARDENING ${value}) was refused:\n${o}")
  endif()
endforeach()
finish_test()
