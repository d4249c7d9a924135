# SPDX-License-Identifier: BSD-2-Clause
# One table of places, each reached three ways: a relocatable tree copied there, and a
# fixed install moved there by rewriting its prefix in place, padded with NULs and padded
# with "/" in front. At every place the tool and the CMake package give the same paths or
# both refuse, and the package refuses with a message, never with a CMake syntax error.

include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")
find_package(Python3 REQUIRED COMPONENTS Interpreter)
require_program(PKGCONF pkgconf pkgconf)

string(ASCII 27 escape)
string(ASCII 194 160 no_break_space)
string(ASCII 226 128 168 line_separator)
# Each folder name holds one thing the rule refuses, or nothing, one a line: a CMake list
# would split at ";" and keep "[" and "]" together. No "\\", which CMake's file commands
# take for a folder separator.
set(places "ok
2024-05-01T10:00:00
a,b
x]]y
x]=]y
x]]
a b
x${escape}y
n${no_break_space}b
l${line_separator}s
tølvane
t`id`
x$(id)
x%y
x*y
x?y
x[y
x{y}
x^y
x!y
a:~b
x;y
x'y
x\"y
x#y
x&y
x|y
x<y
x(y
")

# The shared relocatable /srv/tolvane tree and fixed placeholder install (tests/trees/).
placeholder_prefix(placeholder "${PLACEHOLDER_TREE}")

# What the tool at TREE answers, as the values the package writes: refused when either
# answer refuses.
function(tool_values result tree)
  run_tool("${tree}/bin/tolvane-config" account --ldflags)
  set(ldflags_status "${status}")
  set(ldflags "${out}")
  run_tool("${tree}/bin/tolvane-config" account --configfiles)
  if(NOT ldflags_status EQUAL 0 OR NOT status EQUAL 0)
    set(${result} "refused" PARENT_SCOPE)
    return()
  endif()
  if(NOT ldflags MATCHES "^-L([^ ]*) -Wl,-rpath -Wl,([^ ]*)\n$" OR
     NOT CMAKE_MATCH_1 STREQUAL CMAKE_MATCH_2)
    fail("${tree}: --ldflags gives '${ldflags}'")
  endif()
  set(values "libdir=${CMAKE_MATCH_1}\n")
  foreach(key IN ITEMS userdb authdaemonrc authldaprc authmysqlrc authpgsqlrc sbindir)
    string(REGEX MATCH "(^|\n)${key}=([^\n]*)" line "${out}")
    string(APPEND values "${key}=${CMAKE_MATCH_2}\n")
  endforeach()
  set(${result} "${values}" PARENT_SCOPE)
  set(tool_failed "${tool_failed}" PARENT_SCOPE)
endfunction()

# The same as the package at TREE gives them, or "refused" with its message.
function(package_values result tree)
  set(work "${tree}.find")
  execute_process(COMMAND "${CMAKE_COMMAND}" -S "${CMAKE_CURRENT_LIST_DIR}/find"
                          -B "${work}" -G "${GENERATOR}"
                          "-DTolvane_DIR=${tree}/lib/cmake/Tolvane" "-DVALUES=${work}/values"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE o ERROR_VARIABLE o)
  if(NOT rc EQUAL 0 OR o MATCHES "Syntax Error|Parse error|CMake Error")
    fail("find_package(Tolvane) at '${tree}' failed as CMake code (${rc}):\n${o}")
  endif()
  file(READ "${work}/values" values)
  file(REMOVE_RECURSE "${work}")
  if(values MATCHES "^found=(0|FALSE)\nmessage=([^\n]*)")
    if(NOT CMAKE_MATCH_2 MATCHES "cannot be reported: (byte '[^']+' |byte ''' )?[a-z]")
      fail("find_package(Tolvane) at '${tree}' refuses without saying why: ${CMAKE_MATCH_2}")
    endif()
    set(${result} "refused" PARENT_SCOPE)
  else()
    string(REGEX REPLACE "^found=[^\n]*\nmessage=[^\n]*\n" "" values "${values}")
    set(${result} "${values}" PARENT_SCOPE)
  endif()
  set(tool_failed "${tool_failed}" PARENT_SCOPE)
endfunction()

set(accepted 0)
set(n 0)
while(NOT places STREQUAL "")
  string(FIND "${places}" "\n" end)
  string(SUBSTRING "${places}" 0 ${end} name)
  math(EXPR end "${end} + 1")
  string(SUBSTRING "${places}" ${end} -1 places)
  math(EXPR n "${n} + 1")
  foreach(how IN ITEMS relocatable nul slash)
    set(place "${WORK_DIR}/${n}/${how}/${name}")
    file(MAKE_DIRECTORY "${WORK_DIR}/${n}/${how}")
    if(how STREQUAL "relocatable")
      file(COPY "${TREE}/tree/" DESTINATION "${place}")
    else()
      file(COPY "${PLACEHOLDER_TREE}/stage${placeholder}/" DESTINATION "${place}")
      set(padding "")
      if(how STREQUAL "slash")
        set(padding slash)
      endif()
      # Called directly: a place with a ";" would split in a helper's argument list.
      execute_process(COMMAND "${Python3_EXECUTABLE}"
                              "${CMAKE_CURRENT_LIST_DIR}/../consumers/relocate.py"
                              "${placeholder}" "${place}" "${place}" ${padding}
                      RESULT_VARIABLE rc)
      if(NOT rc EQUAL 0)
        message(FATAL_ERROR "moving the fixed install to '${place}' failed")
      endif()
    endif()
    tool_values(tool "${place}")
    package_values(package "${place}")
    if(NOT tool STREQUAL package)
      fail("at '${place}' (${how}) the tool and the CMake package disagree:\n"
           "--- the tool ---\n${tool}\n--- the package ---\n${package}")
    elseif(NOT tool STREQUAL "refused")
      math(EXPR accepted "${accepted} + 1")
      values_at(expected "${place}")
      string(REGEX MATCH "libdir=[^\n]*\n" want_libdir "${expected}")
      string(FIND "${tool}" "${want_libdir}" at)
      if(NOT at EQUAL 0)
        fail("at '${place}' (${how}) the tool answers for another place:\n${tool}")
      endif()
      # tolvane.pc, rewritten as text, gives the same bytes as the tool.
      if(NOT how STREQUAL "relocatable")
        execute_process(COMMAND "${CMAKE_COMMAND}" -E env "PKG_CONFIG_PATH=${place}/lib/pkgconfig"
                                "${PKGCONF}" --variable=libdir tolvane
                        OUTPUT_VARIABLE pc_libdir OUTPUT_STRIP_TRAILING_WHITESPACE)
        expect("tolvane.pc at '${place}' (${how})" "libdir=${pc_libdir}\n" "${want_libdir}")
      endif()
    endif()
  endforeach()
  file(REMOVE_RECURSE "${WORK_DIR}/${n}")
endwhile()
# The table must reach both outcomes, or it says nothing of the rule.
if(accepted LESS 3)
  fail("only ${accepted} places were accepted")
endif()
message(STATUS "${n} places agree, ${accepted} trees of them accepted")
finish_test()
