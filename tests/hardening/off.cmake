# SPDX-License-Identifier: BSD-2-Clause
# A build with TOLVANE_HARDENING=OFF lacks what the check looks for: the canary, the
# fortified calls and BIND_NOW. That the check says so shows it can tell.
include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")
# What is checked is the project's own choice: a caller's -fstack-protector-strong or
# -z now would show the protections the option leaves out.
clear_caller_flags()

configure_and_build("${WORK_DIR}/build" -DCMAKE_BUILD_TYPE=Release -DTOLVANE_HARDENING=OFF)
run_checked("the hardening check on an unhardened tool" "${CMAKE_COMMAND}"
  "-DREADELF=${READELF}" "-DBINARY=${WORK_DIR}/build/src/tolvane-config" "-DFORTIFY=${FORTIFY}"
  -DEXPECT=unhardened -P "${CMAKE_CURRENT_LIST_DIR}/check.cmake")
finish_test()
