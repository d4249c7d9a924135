# SPDX-License-Identifier: BSD-2-Clause
# A refusal names the place byte for byte, with every byte that a terminal could act on
# or that is not text written as \xNN in lower case: the backslash itself, DEL, controls
# and each byte above 127. The tool's line and the CMake package's message are compared
# whole up to the reason, against an escaping written here, not the project's own.
include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")

# TEXT as the refusals must show it.
function(escaped out text)
  string(HEX "${text}" hex)
  string(LENGTH "${hex}" length)
  set(shown "")
  set(i 0)
  while(i LESS length)
    string(SUBSTRING "${hex}" ${i} 2 byte)
    math(EXPR code "0x${byte}")
    if(code LESS 32 OR code GREATER 126 OR code EQUAL 92)
      string(APPEND shown "\\x${byte}")
    else()
      string(ASCII ${code} char)
      string(APPEND shown "${char}")
    endif()
    math(EXPR i "${i} + 2")
  endwhile()
  set(${out} "${shown}" PARENT_SCOPE)
endfunction()

# The shared relocatable /srv/tolvane tree (tests/trees/).
# name | the bytes put into the folder's name, the first of which is refused
set(cases "backslash|92" "DEL|127" "control|1" "escape|27" "lone lead byte|195"
          "UTF-8 e acute|195 169" "top byte|255" "continuation|128")
set(n 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 what)
  list(GET case 1 codes)
  string(REPLACE " " ";" codes "${codes}")
  string(ASCII ${codes} bytes)
  list(GET codes 0 first)
  string(ASCII ${first} first)
  math(EXPR n "${n} + 1")
  set(place "${WORK_DIR}/${n}/a${bytes}b")
  file(MAKE_DIRECTORY "${WORK_DIR}/${n}")
  # cp, not file(COPY), which takes a backslash in a name for a separator.
  run_checked("copying the tree to '${place}'" cp -a "${TREE}/tree" "${place}")
  escaped(shown_place "${place}")
  escaped(shown_byte "${first}")

  run_tool("${place}/bin/tolvane-config" noaccount --ldflags)
  set(want "tolvane-config: cannot report the install at '${shown_place}': byte '${shown_byte}' ")
  string(LENGTH "${want}" length)
  string(SUBSTRING "${err}" 0 ${length} got)
  expect("the tool's refusal at a place with a ${what}" "${got}|${status}" "${want}|1")

  # CMake takes a backslash in Tolvane_DIR for a separator, so that place cannot be named
  # to it; the package's own escaping of it is the rule agreement's to check.
  if(what STREQUAL "backslash")
    continue()
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -S "${CMAKE_CURRENT_LIST_DIR}/find"
                          -B "${WORK_DIR}/${n}/find" -G "${GENERATOR}"
                          "-DTolvane_DIR=${place}/lib/cmake/Tolvane"
                          "-DVALUES=${WORK_DIR}/${n}/found"
                  OUTPUT_QUIET ERROR_QUIET)
  file(READ "${WORK_DIR}/${n}/found" found)
  set(want "message=the install at '${shown_place}' cannot be reported: byte '${shown_byte}' ")
  string(FIND "${found}" "\n${want}" at)
  if(at EQUAL -1)
    fail("the package's refusal at a place with a ${what}: expected\n  ${want}\nin\n${found}")
  endif()
endforeach()
# The package's own escaping, byte by byte, for every byte a name can hold.
include("${TREE}/tree/lib/cmake/Tolvane/TolvaneValueRule.cmake")
set(every "")
foreach(code RANGE 1 255)
  string(ASCII ${code} byte)
  string(APPEND every "${byte}")
endforeach()
escaped(want "${every}")
_tolvane_rule_shown(got "${every}")
expect("the CMake package's escaping of the bytes 1 to 255" "${got}" "${want}")
finish_test()
