# SPDX-License-Identifier: BSD-2-Clause
# The account fixtures are the whole account database, and the rest of /etc reads as on
# the machine, through tests/account_files.sh and in the test program
# (tests/run_tool.cpp); and the inner step of the script, run by hand, leaves the /etc of
# the namespace it is run in alone. The machine is stood in for by a folder of this
# test's bound over /etc in a namespace of its own (private_etc.sh): its nsswitch.conf
# names a second source after the files, nss-systemd, which answers from the userdb
# records beside it for palvern, an account that the fixture lacks, and it holds links
# relative to it, at its top and deeper, to files of this test's. TESTS_PROGRAM is the
# GoogleTest program.
include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")

set(stand_in "${WORK_DIR}/etc")
file(MAKE_DIRECTORY "${stand_in}/userdb" "${stand_in}/deep/er")
if(EXISTS "/etc/ld.so.cache")
  file(COPY "/etc/ld.so.cache" DESTINATION "${stand_in}")
endif()
# Spelt in each way the C library reads it, its last line unended; and what the private
# /etc must hold in its place: its other databases, and every account database from the
# files alone.
file(WRITE "${stand_in}/nsswitch.conf" "# the stand-in machine's\npasswd:  files systemd\n"
     "group:\tfiles systemd\n  shadow: files systemd\ngshadow:files systemd\nhosts: files\n"
     "initgroups : files systemd\nnetgroup: files")
file(WRITE "${WORK_DIR}/nsswitch.expected" "# the stand-in machine's\nhosts: files\n"
     "netgroup: files\npasswd: files\ngroup: files\nshadow: files\ngshadow: files\n")
file(WRITE "${stand_in}/shadow" "palvern:*:19000:0:99999:7:::\n")
file(WRITE "${stand_in}/gshadow" "palvern:*::\n")
file(COPY "${FIXTURES}/noaccount/passwd" "${FIXTURES}/noaccount/group"
     DESTINATION "${stand_in}")
file(WRITE "${stand_in}/userdb/palvern.user"
     "{\"userName\":\"palvern\",\"uid\":1042,\"gid\":2042,\"disposition\":\"regular\"}\n")
file(WRITE "${stand_in}/userdb/palvern.group"
     "{\"groupName\":\"palvern\",\"gid\":2042,\"disposition\":\"regular\"}\n")
# The targets, by a path relative to /etc; their text tells each from the others.
foreach(target IN ITEMS zone os-release deep)
  file(WRITE "${WORK_DIR}/${target}" "${target} of the stand-in machine\n")
endforeach()
file(CREATE_LINK "..${WORK_DIR}/zone" "${stand_in}/localtime" SYMBOLIC)
file(CREATE_LINK "..${WORK_DIR}/os-release" "${stand_in}/os-release" SYMBOLIC)
file(CREATE_LINK "../../..${WORK_DIR}/deep" "${stand_in}/deep/er/link" SYMBOLIC)
file(CREATE_LINK "../proc/self/mounts" "${stand_in}/mtab" SYMBOLIC)

# A relocatable build's tool answers only from a tree of its own.
runnable_tool(tool)
private_mounts(unshare)
execute_process(
  COMMAND ${unshare} sh "${CMAKE_CURRENT_LIST_DIR}/private_etc.sh" "${stand_in}"
          "${account_files_script}" "${FIXTURES}" "${tool}" "${TESTS_PROGRAM}" "${WORK_DIR}"
  RESULT_VARIABLE rc OUTPUT_VARIABLE o ERROR_VARIABLE o)
message(STATUS "${o}")
if(NOT rc EQUAL 0)
  fail("the private /etc (${rc})")
endif()
finish_test()
