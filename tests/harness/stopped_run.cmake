# SPDX-License-Identifier: BSD-2-Clause
# A ctest run stopped by a signal leaves nothing in TMPDIR (stopped_run.sh). CTEST is
# ctest.
include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")
execute_process(
  COMMAND sh "${CMAKE_CURRENT_LIST_DIR}/stopped_run.sh" "${SOURCE_DIR}" "${WORK_DIR}"
          "${CTEST}" "${CMAKE_COMMAND}"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  fail("a stopped run left its test root behind (${rc}):\n${out}")
endif()
finish_test()
