# SPDX-License-Identifier: BSD-2-Clause
# Runs mount_safety.sh, which mounts a release root with stand-ins for /dev and /sys where
# / is shared, ends it by a signal after each mount, and checks that nothing is left and
# no stand-in touched, also with TMPDIR spelt as users spell it, and that a root's
# siblings keep their mounts, in a folder of this test's own.
include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")

execute_process(COMMAND sh "${CMAKE_CURRENT_LIST_DIR}/mount_safety.sh" "${WORK_DIR}/mounts"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message(STATUS "${out}")
if(NOT rc EQUAL 0)
  fail("the release roots' mounts and removal: status ${rc}\n${err}")
endif()
finish_test()
