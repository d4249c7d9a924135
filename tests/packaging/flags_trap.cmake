# SPDX-License-Identifier: BSD-2-Clause
# Runs flags_trap.sh, which ends tests/packaging/flags.sh by a signal while its workflows
# run, with TMPDIR spelt in each way that has misled it, and checks that it ends them and
# removes its own folder and nothing else, in a folder of this test's own.
include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")

execute_process(COMMAND sh "${CMAKE_CURRENT_LIST_DIR}/flags_trap.sh" "${WORK_DIR}/flags"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message(STATUS "${out}")
if(NOT rc EQUAL 0)
  fail("tests/packaging/flags.sh on a signal (${rc}):\n${err}")
endif()
finish_test()
