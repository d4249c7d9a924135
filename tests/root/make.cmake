# SPDX-License-Identifier: BSD-2-Clause
# Makes the run's private test root, the folder below which every test that installs or
# builds works, and writes its path to ROOT_FILE for them. It is made new each run, as
# mkdtemp makes it: owned by whoever runs the tests, mode 0700, with a name nobody can
# foresee, so that no other user can have made it first or change what is in it. It lies
# in TMPDIR where TMPDIR's path holds only ASCII letters, digits and / . _, since the
# tests install below it and every installed path must hold what the settings accept
# ("-" included, which the manual writes as "\-"); otherwise in /tmp.

cmake_minimum_required(VERSION 3.25)
set(base "$ENV{TMPDIR}")
string(REGEX REPLACE "/+$" "" base "${base}")
if(base STREQUAL "" OR NOT base MATCHES "^/[A-Za-z0-9/._]*$" OR NOT IS_DIRECTORY "${base}")
  if(NOT base STREQUAL "")
    message(STATUS "TMPDIR '$ENV{TMPDIR}' would put a byte the tests' installs cannot hold "
                   "into their paths; the test root goes into /tmp instead")
  endif()
  set(base /tmp)
endif()
execute_process(COMMAND mktemp -d "${base}/tolvane_XXXXXXXXXX" OUTPUT_VARIABLE root
                RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cannot make the test root in ${base}: ${err}")
endif()
file(WRITE "${ROOT_FILE}" "${root}")
message(STATUS "test root: ${root}")
# A run stopped by a signal never gets to test_root_remove: a guard removes the root once
# this ctest has gone (tests/root/guard.sh), unless it is to be kept.
if("$ENV{TOLVANE_KEEP_TEST_ROOT}" STREQUAL "")
  execute_process(COMMAND sh "${CMAKE_CURRENT_LIST_DIR}/guard.sh" start "${root}"
                          "${ROOT_FILE}.guard" RESULT_VARIABLE rc)
  # Where it cannot run (no /proc, no setsid), the tests still can: only a stopped run
  # would leave the root behind.
  if(NOT rc EQUAL 0)
    message(WARNING "no guard for the test root, which a run stopped by a signal leaves "
                    "behind: ${root}")
  endif()
endif()
