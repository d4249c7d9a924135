# SPDX-License-Identifier: BSD-2-Clause
# The tool, find_package and pkg-config answer each requirement side by side, and must
# agree: where pkgconf's own version order differs, the row says so and is checked too.
# The table is written to agreement.md.

include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")
require_program(PKGCONF pkgconf pkgconf)

# requirement | the tool's answer | find_package's | pkgconf --atleast-version's. pkgconf
# counts a version with more components as higher, so 0.73.2.0 is above its 0.73.2.
set(rows
  "0.73.2|yes|yes|yes" "0.73|yes|yes|yes" "0|yes|yes|yes" "0.72.99|yes|yes|yes"
  "0.8|yes|yes|yes" "0.073.2|yes|yes|yes" "0.73.3|no|no|no" "0.73.10|no|no|no"
  "0.74|no|no|no" "1|no|no|no" "0.4294967369|no|no|no" "0.73.2.0|yes|yes|no"
  "0.73.2.1|no|no|no" "0.73.2.0.0|yes|yes|no" "0.73.2.0.1|no|no|no"
  # Ranges are find_package's alone; the tool answers each end on its own.
  "0.70...0.80|-|yes|-" "0.70...<0.73.2|-|no|-" "0.73.2...0.73.2|-|yes|-"
  "0.74...1|-|no|-" "0.73...<0.74|-|yes|-"
  # EXACT asks for the installed version itself.
  "0.73 EXACT|-|no|-" "0.73.2 EXACT|-|yes|-"
  # Texts CMake refuses as versions, where pkgconf orders by its own rules: it compares
  # "0.72-99" as above 0.73.2, and ".5" and "0.73.2rc" as below it.
  "0.72-99|no|-|yes" ".5|yes|-|no" "0.73.2rc|yes|-|no")

set(requirements "")
foreach(row IN LISTS rows)
  string(REPLACE "|" ";" row "${row}")
  list(GET row 0 requirement)
  list(GET row 2 want_cmake)
  # find_package stops the project at a version it cannot read, so those rows ask nothing.
  if(want_cmake STREQUAL "-")
    set(requirement "-")
  endif()
  list(APPEND requirements "${requirement}")
endforeach()
string(REPLACE ";" "\n" requirements "${requirements}")
file(WRITE "${work}/requirements.txt" "${requirements}\n")
run_checked("asking find_package" "${CMAKE_COMMAND}" -S "${CMAKE_CURRENT_LIST_DIR}/agreement"
  -B "${work}/build" -G "${GENERATOR}" "-DPREFIX=${prefix}"
  "-DREQUIREMENTS=${work}/requirements.txt" "-DANSWERS=${work}/answers.txt")
file(STRINGS "${work}/answers.txt" cmake_answers)

set(table "| requirement | tolvane-config | find_package | pkgconf |\n|---|---|---|---|\n")
set(index 0)
foreach(row IN LISTS rows)
  string(REPLACE "|" ";" row "${row}")
  list(GET row 0 requirement)
  list(GET row 1 want_tool)
  list(GET row 2 want_cmake)
  list(GET row 3 want_pkgconf)
  list(GET cmake_answers ${index} got_cmake)
  math(EXPR index "${index} + 1")
  set(got_tool "-")
  set(got_pkgconf "-")
  if(NOT want_tool STREQUAL "-")
    run_tool("${prefix}/bin/tolvane-config" noaccount "--version=${requirement}")
    string(STRIP "${out}" got_tool)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E env "${pkg_config_env}" "${PKGCONF}"
                            "--atleast-version=${requirement}" tolvane RESULT_VARIABLE rc)
    if(rc EQUAL 0)
      set(got_pkgconf yes)
    else()
      set(got_pkgconf no)
    endif()
  endif()
  expect("${requirement}: tool, find_package, pkgconf"
         "${got_tool} ${got_cmake} ${got_pkgconf}"
         "${want_tool} ${want_cmake} ${want_pkgconf}")
  set(note "")
  if(NOT want_pkgconf STREQUAL want_tool AND NOT want_pkgconf STREQUAL "-")
    set(note " (pkgconf's own order)")
  endif()
  string(APPEND table "| ${requirement} | ${got_tool} | ${got_cmake} | ${got_pkgconf}${note} |\n")
endforeach()
file(WRITE "${work}/agreement.md" "${table}")
message(STATUS "agreement:\n${table}")
finish()
