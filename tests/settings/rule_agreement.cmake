# SPDX-License-Identifier: BSD-2-Clause
# The rule a place found at run time is held to agrees with configure's, row for row of the
# settings table: every value configure refuses for what it holds, the run-time rule
# refuses; every value it accepts, the rule accepts. PROBE is tolvane_rule_probe. Rows that
# no place found at run time can be (empty or relative settings) are configure's alone.
#
# The CMake package holds the places it is found at to the same rule, in CMake: for every
# row, and for a table of single bytes and UTF-8 forms that only a place found at run
# time can hold, it refuses the same byte for the same reason as the tool, or accepts.

include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/values.cmake")
include("${SOURCE_DIR}/package/TolvaneValueRule.cmake")

set(input "")
set(expected "")
set(package "")
set(described "")
# Appends VALUE, to be checked with RULE (value or libdir), for which configure gives
# VERDICT ("any" where configure is not asked).
function(add_case rule value verdict)
  file(WRITE "${WORK_DIR}/value" "${value}")
  file(READ "${WORK_DIR}/value" hex HEX)
  string(APPEND input "${rule} ${hex}\n")
  string(APPEND expected "${verdict}\n")
  _tolvane_refusal(why "${value}" ${rule})
  if(why STREQUAL "")
    string(APPEND package "accepted\n")
  else()
    string(APPEND package "refused ${why_at} ${why_why}\n")
  endif()
  string(APPEND described "${rule} value of the bytes ${hex}\n")
  foreach(var IN ITEMS input expected package described)
    set(${var} "${${var}}" PARENT_SCOPE)
  endforeach()
endfunction()

foreach(row IN LISTS refused_rows)
  string(FIND "${row}" " => " arrow REVERSE)
  string(SUBSTRING "${row}" 0 ${arrow} setting)
  math(EXPR arrow "${arrow} + 4")
  string(SUBSTRING "${row}" ${arrow} -1 reason)
  if(reason MATCHES "is empty|is not an absolute path")
    continue()
  endif()
  string(FIND "${setting}" "=" equals)
  string(SUBSTRING "${setting}" 0 ${equals} name)
  math(EXPR equals "${equals} + 1")
  string(SUBSTRING "${setting}" ${equals} -1 value)
  string(REPLACE "{semicolon}" ";" value "${value}")
  # Configure checks what the setting gives: a library directory by its own rule, and the
  # configuration directory with the longest file name it gives.
  if(name STREQUAL "TOLVANE_LIBDIR")
    add_case(libdir "${value}" refused)
  elseif(name STREQUAL "TOLVANE_CONFDIR")
    add_case(value "${value}/authdaemonrc" refused)
  else()
    add_case(value "${value}" refused)
  endif()
endforeach()

foreach(set IN ITEMS custom unicode)
  foreach(entry IN LISTS accepted_${set})
    string(REPLACE "@PREFIX@" "/srv/prefix" entry "${entry}")
    string(REPLACE "{close}" "]" entry "${entry}")
    string(REGEX MATCH "^([^=]*)=([^|]*)(\\|(.*))?$" entry "${entry}")
    set(name "${CMAKE_MATCH_1}")
    set(value "${CMAKE_MATCH_2}")
    if(CMAKE_MATCH_4)
      set(value "${CMAKE_MATCH_4}")
    endif()
    if(name STREQUAL "compiler")
      continue()
    endif()
    add_case(value "${value}" accepted)
    if(name STREQUAL "TOLVANE_LIBDIR")
      add_case(libdir "${value}" accepted)
    endif()
  endforeach()
endforeach()

# Places that only run time meets: each ASCII byte but NUL and "/" alone in a name, a
# refused UTF-8 character or malformed sequence, and "." and "~" where they are and are
# not refused, each with nothing else refused, under both rules.
# Each form is added as it is made: a list would split it at a ";" and keep it whole
# across "[" and "]".
function(add_form value)
  foreach(rule IN ITEMS value libdir)
    add_case(${rule} "${value}" any)
  endforeach()
  foreach(var IN ITEMS input expected package described)
    set(${var} "${${var}}" PARENT_SCOPE)
  endforeach()
endfunction()
foreach(code RANGE 1 127)
  if(NOT code EQUAL 47)
    string(ASCII ${code} byte)
    add_form("/srv/a${byte}b")
  endif()
endforeach()
foreach(bytes IN ITEMS "194 128" "194 133" "194 155" "194 160" "194 161" "225 154 128"
                       "225 154 129" "226 128 128" "226 128 138" "226 128 139" "226 128 168"
                       "226 128 169" "226 128 175" "226 128 176" "226 129 159" "226 129 160"
                       "227 128 128" "227 128 129" "239 187 191" "239 187 190" "224 128 175"
                       "224 160 128" "192 175" "193 191" "237 160 128" "237 159 191"
                       "240 143 191 191" "240 144 128 128" "244 143 191 191" "244 144 128 128"
                       "245 128 128 128" "128" "191" "195" "226 128" "195 40" "226 40 161"
                       "240 159 152 128" "255" "226 128 192" "226 128 191" "240 159 192 128"
                       "240 159 152 192" "240 159 152 191" "240 159 152")
  string(REPLACE " " ";" bytes "${bytes}")
  string(ASCII ${bytes} text)
  add_form("/srv/x${text}y")
  add_form("/srv/x${text}")
endforeach()
foreach(value IN ITEMS "/srv/.." "/srv/../x" "../x" ".." "/srv/..x" "/srv/x.." "/srv/..." "/srv/.a"
                       "~/x" "/srv/~x" "/srv/a:~b" "/srv/a~:b" "/srv/..:~" "/srv/a:b/../c"
                       "/srv/a,b/../c" "/srv/x/..,")
  add_form("${value}")
endforeach()

file(WRITE "${WORK_DIR}/cases" "${input}")
execute_process(COMMAND "${PROBE}" "${WORK_DIR}/cases" OUTPUT_VARIABLE verdicts
                RESULT_VARIABLE rc)
expect("tolvane_rule_probe's status" "${rc}" 0)
string(REGEX MATCHALL "[^\n]+" got "${verdicts}")
string(REGEX MATCHALL "[^\n]+" want "${expected}")
string(REGEX MATCHALL "[^\n]+" from_package "${package}")
string(REGEX MATCHALL "[^\n]+" what "${described}")
list(LENGTH want n)
math(EXPR last "${n} - 1")
foreach(i RANGE ${last})
  list(GET got ${i} verdict)
  list(GET want ${i} wanted)
  list(GET from_package ${i} packaged)
  list(GET what ${i} case)
  string(REGEX MATCH "^[a-z]+" word "${verdict}")
  if(NOT wanted STREQUAL "any" AND NOT word STREQUAL wanted)
    fail("the run-time rule and configure disagree: configure says ${wanted}, the tool ${verdict}: ${case}")
  endif()
  if(NOT packaged STREQUAL verdict)
    fail("the CMake package and the tool disagree on ${case}:\n  tool:    ${verdict}\n  package: ${packaged}")
  endif()
endforeach()
message(STATUS "${n} values agree")
finish_test()
