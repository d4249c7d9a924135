# SPDX-License-Identifier: BSD-2-Clause
# Runs debian.sh, which builds the tree as a Debian package with its tests, again at a
# folder of another length to compare the bytes, and runs lintian, in this test's folder.
include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")

execute_process(COMMAND sh "${CMAKE_CURRENT_LIST_DIR}/debian.sh" "${WORK_DIR}/package"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message(STATUS "${out}")
if(NOT rc EQUAL 0)
  fail("the Debian package build (${rc}):\n${err}")
endif()
finish_test()
