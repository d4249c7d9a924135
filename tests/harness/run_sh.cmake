# SPDX-License-Identifier: BSD-2-Clause
# tests/run.sh stops at once when its set-up fails, and otherwise runs every step whatever
# an earlier one did, then names those that failed and ends with status 1. It runs here
# from a stand-in tree that holds it, tests/packages and stand-ins for the scripts it
# starts, with stand-ins for apt-get, cmake, id and nproc first on PATH; each writes what
# it was asked to a log, and fails when FAIL names it.
include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")

set(tree "${WORK_DIR}/tree")
set(bin "${WORK_DIR}/bin")
set(log "${WORK_DIR}/log")
file(COPY "${SOURCE_DIR}/tests/run.sh" "${SOURCE_DIR}/tests/packages"
     DESTINATION "${tree}/tests")

# A stand-in that logs "NAME ARGS" and fails when FAIL holds NAME-KEY, KEY being the
# argument at KEY_AT (0: none).
function(stand_in path name key_at)
  if(key_at EQUAL 0)
    set(key "")
  else()
    set(key "-\${${key_at}}")
  endif()
  file(WRITE "${path}" "#!/bin/sh
echo \"${name} $* jobs=\${CTEST_PARALLEL_LEVEL:-unset}\" >>\"$LOG\"
case \" $FAIL \" in *\" ${name}${key} \"*) exit 1 ;; esac
${ARGN}
")
  file(CHMOD "${path}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endfunction()
stand_in("${bin}/apt-get" apt-get 1)
# The workflow's JUnit file, where JUNIT names one, as a test preset writes it.
stand_in("${bin}/cmake" cmake 3 "if [ -n \"\${JUNIT:-}\" ] && [ \"$1\" = --workflow ]; then
    mkdir -p \"build/$3/Testing\" && cp \"$JUNIT\" \"build/$3/Testing/junit.xml\"
fi")
# 7 processors, and root, as the steps for the ordinary user need, whoever runs the test,
# unless a case says FAKE_UID.
file(WRITE "${bin}/nproc" "#!/bin/sh\necho 7\n")
file(WRITE "${bin}/id" "#!/bin/sh\necho \"\${FAKE_UID:-0}\"\n")
file(CHMOD "${bin}/nproc" "${bin}/id" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
stand_in("${tree}/tests/packaging/flags.sh" flags.sh 0)
stand_in("${tree}/tests/unprivileged/check.sh" check.sh 0)
stand_in("${tree}/tests/unprivileged/run.sh" unprivileged 0)
# The machine has the needs that HAVE names.
file(WRITE "${tree}/tests/need.sh" "case \" $HAVE \" in *\" $1 \"*) exit 0 ;; esac\nexit 77\n")

file(STRINGS "${SOURCE_DIR}/tests/packages" packages REGEX "^[^#]")
list(JOIN packages " " packages)
# As root the ci workflow runs without its whole-suite repeats, which the ordinary user's
# ci run makes; as anyone else, whole, and no ordinary-user steps.
set(other_steps "cmake --workflow --preset relocatable jobs=7
cmake --workflow --preset asan jobs=7
cmake --workflow --preset musl jobs=7
cmake --workflow --preset cross jobs=7
cmake --workflow --preset fuzz jobs=7
flags.sh fedora arch jobs=7
")
set(all_steps "cmake --workflow --preset ci-core jobs=7
${other_steps}check.sh  jobs=7
unprivileged ci cross jobs=7
")
set(user_steps "cmake --workflow --preset ci jobs=7\n${other_steps}")
set(set_up "apt-get update jobs=unset\napt-get install -y ${packages} jobs=unset\n")

# Each case: its name, FAIL, the environment and the arguments (each separated by ","),
# the log, the status, and the list of failures run.sh ends with ("" for none).
set(cases
  "everything passes" "" "" "" "${set_up}${all_steps}" 0 ""
  "apt-get update fails" "apt-get-update" "" "" "apt-get update jobs=unset\n" 1 ""
  "apt-get install fails" "apt-get-install" "" "" "${set_up}" 1 ""
  "two steps fail" "cmake-asan flags.sh" "" "" "${set_up}${all_steps}" 1
  "these failed:\n    the asan workflow\n    the ci workflow with Fedora's and Arch's flags\n"
  "the ordinary user's run fails" "unprivileged" "" "" "${set_up}${all_steps}" 1
  "these failed:\n    the ci and cross workflows as an ordinary user\n"
  "as an ordinary user, no install" "" "TOLVANE_NO_INSTALL=1,FAKE_UID=1000" "" "${user_steps}"
  0 ""
  "named workflows, no install, the caller's job count" "cmake-ci"
  "TOLVANE_NO_INSTALL=1,CTEST_PARALLEL_LEVEL=3" "ci,cross"
  "cmake --workflow --preset ci jobs=3\ncmake --workflow --preset cross jobs=3\n" 1
  "these failed:\n    the ci workflow\n")
list(LENGTH cases length)
math(EXPR last "${length} - 1")
foreach(at RANGE 0 ${last} 7)
  foreach(field IN ITEMS name fail env args expected_log expected_status expected_failed)
    list(GET cases ${at} ${field})
    math(EXPR at "${at} + 1")
  endforeach()
  string(REPLACE "\\n" "\n" expected_log "${expected_log}")
  string(REPLACE "\\n" "\n" expected_failed "${expected_failed}")
  string(REPLACE "," ";" env "${env}")
  string(REPLACE "," ";" args "${args}")
  file(REMOVE "${log}")
  file(TOUCH "${log}")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env --unset=CTEST_PARALLEL_LEVEL --unset=TOLVANE_NO_INSTALL
            "PATH=${bin}:$ENV{PATH}" "LOG=${log}" "FAIL=${fail}" ${env}
            sh "${tree}/tests/run.sh" ${args}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  file(READ "${log}" actual_log)
  expect("${name}: what ran" "${actual_log}" "${expected_log}")
  if(expected_status EQUAL 0)
    expect("${name}: status" "${status}" "0")
    if(NOT err STREQUAL "")
      fail("${name}: a run that passed wrote to standard error:\n${err}")
    endif()
  else()
    expect("${name}: status" "${status}" "1")
    if(expected_failed STREQUAL "")
      string(REGEX MATCH "tests/run.sh: [^\n]*failed; nothing was run\n$" said "${err}")
      if(said STREQUAL "")
        fail("${name}: no line saying that the set-up failed:\n${err}")
      endif()
    else()
      string(FIND "${err}" "tests/run.sh: ${expected_failed}" at)
      if(at EQUAL -1 OR NOT err MATCHES "tests/run.sh: ${expected_failed}$")
        fail("${name}: the list of failures at the end:\n--- got ---\n${err}\n"
             "--- expected at the end ---\ntests/run.sh: ${expected_failed}")
      endif()
    endif()
  endif()
endforeach()
# The tests a workflow skipped are listed with their reasons; one skipped for want of a
# need that the machine has fails the workflow, one whose reason names no need does not.
file(WRITE "${WORK_DIR}/junit.xml" [=[<?xml version="1.0" encoding="UTF-8"?>
<testsuite name="Linux-c++" tests="3" failures="0" disabled="0" skipped="2">
	<testcase name="files_Report" classname="files_Report" time="0.001" status="notrun">
		<skipped message="SKIP_RETURN_CODE=77"/>
		<system-out>tolvane-test skipped: needs root-or-userns: no private mount namespace (unshare: No space left on device)
</system-out>
	</testcase>
	<testcase name="packaging_rpm" classname="packaging_rpm" time="1" status="notrun">
		<skipped message="Regular Expression Skip"/>
		<system-out>-- making the package
package build skipped: no &quot;user&quot; namespace
</system-out>
	</testcase>
	<testcase name="links_only_libc" classname="links_only_libc" time="0.01" status="run">
		<system-out>-- needs libc.so.6
</system-out>
	</testcase>
</testsuite>
]=])
set(listing "== the ci workflow skipped:
    files_Report: tolvane-test skipped: needs root-or-userns: no private mount namespace (unshare: No space left on device)
    packaging_rpm: package build skipped: no \"user\" namespace
")
foreach(have IN ITEMS "" root-or-userns)
  file(REMOVE "${log}")
  file(TOUCH "${log}")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env --unset=CTEST_PARALLEL_LEVEL "PATH=${bin}:$ENV{PATH}"
            "LOG=${log}" FAIL= TOLVANE_NO_INSTALL=1 "JUNIT=${WORK_DIR}/junit.xml" "HAVE=${have}"
            sh "${tree}/tests/run.sh" ci
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(FIND "${out}" "${listing}" at)
  if(at EQUAL -1)
    fail("skips, the machine having '${have}': no list of the skipped tests:\n${out}")
  endif()
  if(have STREQUAL "")
    expect("skips for want of what the machine lacks: status" "${status}" "0")
  else()
    expect("a skip for want of what the machine has: status" "${status}" "1")
    if(NOT err MATCHES "tests/run.sh: these failed:\n    the ci workflow: files_Report skipped, but this machine has root-or-userns\n$")
      fail("a skip for want of what the machine has: the list of failures:\n${err}")
    endif()
  endif()
endforeach()
finish_test()
