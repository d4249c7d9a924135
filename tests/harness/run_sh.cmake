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
stand_in("${bin}/cmake" cmake 3)
# 7 processors, and root, as the steps for the ordinary user need, whoever runs the test,
# unless a case says FAKE_UID.
file(WRITE "${bin}/nproc" "#!/bin/sh\necho 7\n")
file(WRITE "${bin}/id" "#!/bin/sh\necho \"\${FAKE_UID:-0}\"\n")
file(CHMOD "${bin}/nproc" "${bin}/id" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
stand_in("${tree}/tests/packaging/flags.sh" flags.sh 0)
stand_in("${tree}/tests/unprivileged/check.sh" check.sh 0)
stand_in("${tree}/tests/unprivileged/run.sh" unprivileged 0)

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
finish_test()
