# SPDX-License-Identifier: BSD-2-Clause
# The account fixtures stay in place when the machine renames new account files over its
# own, as useradd and userdel do, while a tool runs on them: through tests/account_files.sh
# and in the test program (tests/run_tool.cpp). The machine is stood in for by a folder of
# this test's bound over /etc in a namespace of its own (renamed_accounts.sh), whose own
# accounts lack the fixture's palvern. TESTS_PROGRAM is the GoogleTest program.
include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")

set(stand_in "${WORK_DIR}/etc")
file(MAKE_DIRECTORY "${stand_in}")
# What the C library and the loader read besides the accounts, from the real /etc.
foreach(file IN ITEMS nsswitch.conf ld.so.cache)
  if(EXISTS "/etc/${file}")
    file(COPY "/etc/${file}" DESTINATION "${stand_in}")
  endif()
endforeach()
file(COPY "${FIXTURES}/noaccount/passwd" "${FIXTURES}/noaccount/group"
     DESTINATION "${stand_in}")

# A relocatable build's tool answers only from a tree of its own.
runnable_tool(tool)
private_mounts(unshare)
execute_process(
  COMMAND ${unshare} sh "${CMAKE_CURRENT_LIST_DIR}/renamed_accounts.sh" "${stand_in}"
          "${account_files_script}" "${FIXTURES}" "${tool}" "${TESTS_PROGRAM}" "${WORK_DIR}"
  RESULT_VARIABLE rc OUTPUT_VARIABLE o ERROR_VARIABLE o)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "renamed_accounts.sh failed (${rc}):\n${o}")
endif()

foreach(part IN ITEMS script.out script.status gtest.out gtest.status renames)
  string(REPLACE "." "_" variable "${part}")
  file(READ "${WORK_DIR}/${part}" ${variable})
  string(STRIP "${${variable}}" ${variable}_line)
endforeach()
if(NOT script_status_line STREQUAL "0" OR NOT script_out MATCHES "\nmailuid=1042\nmailgid=2042\n")
  fail("a tool started through account_files.sh after the rename did not read the "
       "fixture (status ${script_status_line}):\n${script_out}")
endif()
if(NOT gtest_status_line STREQUAL "0")
  fail("the Report suite on the files backend failed while the files were renamed:\n"
       "${gtest_out}")
endif()
if(NOT renames_line GREATER 0)
  fail("the files were not renamed during the suite")
endif()
message(STATUS "the account files were renamed ${renames_line} times during the suite")
finish_test()
