# SPDX-License-Identifier: BSD-2-Clause
# Where what a test needs of the machine is missing, ctest shows the test as skipped, with
# one line that names the missing need, which is one of the test's labels, so that
# ctest -LE <need> would have left it out. Every test that tests/need.sh starts
# (SKIP_RETURN_CODE 77) runs here from a copy of BUILD_DIR's test files, with every need
# made missing (TOLVANE_TEST_MISSING) and without its fixtures, with the copy's own test
# root file, so that a test that ran after all would work below this test's folder.
# CTEST is ctest.
include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")
set(ROOT_FILE_COPY "${WORK_DIR}/test_root.txt")
file(MAKE_DIRECTORY "${WORK_DIR}/root")
file(WRITE "${ROOT_FILE_COPY}" "${WORK_DIR}/root")
include("${CMAKE_CURRENT_LIST_DIR}/test_files.cmake")
copy_test_files(".")

execute_process(COMMAND "${CTEST}" --test-dir "${WORK_DIR}/tree" --show-only=json-v1
                RESULT_VARIABLE rc OUTPUT_VARIABLE listing ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ctest --show-only=json-v1 failed (${rc}): ${err}")
endif()
string(JSON count LENGTH "${listing}" tests)
math(EXPR last "${count} - 1")
set(wrapped "")
foreach(at RANGE 0 ${last})
  string(JSON command ERROR_VARIABLE none GET "${listing}" tests ${at} command 1)
  if(NOT command MATCHES "/tests/need\\.sh$")
    continue()
  endif()
  string(JSON name GET "${listing}" tests ${at} name)
  string(JSON need GET "${listing}" tests ${at} command 2)
  set(labels "")
  set(skip_code "")
  string(JSON properties GET "${listing}" tests ${at} properties)
  string(JSON properties_count LENGTH "${properties}")
  math(EXPR properties_last "${properties_count} - 1")
  foreach(p RANGE 0 ${properties_last})
    string(JSON property GET "${properties}" ${p} name)
    if(property STREQUAL "LABELS")
      string(JSON value GET "${properties}" ${p} value)
      string(REGEX MATCHALL "\"[^\"]+\"" labels "${value}")
      string(REPLACE "\"" "" labels "${labels}")
    elseif(property STREQUAL "SKIP_RETURN_CODE")
      string(JSON skip_code GET "${properties}" ${p} value)
    endif()
  endforeach()
  if(NOT need IN_LIST labels)
    fail("${name} needs ${need} but is not labelled so: ctest -LE ${need} would run it")
  endif()
  expect("${name}: SKIP_RETURN_CODE" "${skip_code}" "77")
  set(need_of_${name} "${need}")
  list(APPEND wrapped "${name}")
endforeach()
# The suite's own: on Linux, the files backend's tests.
if(NOT "files_Report" IN_LIST wrapped)
  fail("no test of ${BUILD_DIR} is started by tests/need.sh: ${wrapped}")
endif()

list(JOIN wrapped "|" pattern)
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env "TOLVANE_TEST_MISSING=root-or-userns,valgrind,qemu,clang"
          "${CTEST}" --test-dir "${WORK_DIR}/tree" -R "^(${pattern})$" -FA ".*"
          --output-junit "${WORK_DIR}/junit.xml"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  fail("the tests whose needs are missing did not pass as skipped (${rc}):\n${out}${err}")
endif()
file(READ "${WORK_DIR}/junit.xml" junit)
foreach(name IN LISTS wrapped)
  string(FIND "${junit}" "<testcase name=\"${name}\"" from)
  set(case "")
  if(from GREATER -1)
    string(SUBSTRING "${junit}" ${from} -1 case)
    string(FIND "${case}" "</testcase>" to)
    string(SUBSTRING "${case}" 0 ${to} case)
  endif()
  set(line "tolvane-test skipped: needs ${need_of_${name}}: made missing by TOLVANE_TEST_MISSING")
  if(NOT case MATCHES "status=\"notrun\"" OR NOT case MATCHES "<skipped ")
    fail("${name} was not shown as skipped:\n${case}")
  elseif(NOT case MATCHES "<system-out>${line}\n</system-out>")
    fail("${name} did not say in one line what is missing:\n${case}")
  endif()
endforeach()
finish_test()
