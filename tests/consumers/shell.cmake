# SPDX-License-Identifier: BSD-2-Clause
# The report read as shell assignments, eval "$(tolvane-config --configfiles)", in dash and
# in bash, and as make assignments by a Makefile that includes it: every variable holds
# exactly what the tool wrote, and nothing is run or expanded on the way.

include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")
require_program(DASH dash dash)
require_program(BASH bash bash)
require_program(MAKE make make)

set(keys userdb authdaemonrc authldaprc authmysqlrc authpgsqlrc mailuser mailgroup mailuid
  mailgid sbindir)
file(READ "${expected_report}" report)
file(READ "${accounts_file}" accounts)
set(env "LD_PRELOAD=${NSS_WRAPPER}" "NSS_WRAPPER_PASSWD=${FIXTURES}/${accounts}/passwd"
        "NSS_WRAPPER_GROUP=${FIXTURES}/${accounts}/group")

set(print "")
foreach(key IN LISTS keys)
  string(APPEND print "printf '%s=%s\\n' ${key} \"$${key}\"\n")
endforeach()
# The README's fragment as it stands, then each variable it set.
readme_fragment(fragment eval)
file(WRITE "${work}/read.sh" "${fragment}${print}")
# Run where nothing else is, so that a command the report ran would leave a file behind.
file(MAKE_DIRECTORY "${work}/cwd")
foreach(shell IN ITEMS DASH BASH)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env ${env} "PATH=${prefix}/bin:$ENV{PATH}"
                          "${${shell}}" "${work}/read.sh"
                  WORKING_DIRECTORY "${work}/cwd"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE o ERROR_VARIABLE e)
  expect("eval of the report in ${${shell}}" "${o}${e}|${rc}" "${report}|0")
endforeach()
file(GLOB left "${work}/cwd/*")
expect("files made by evaluating the report" "${left}" "")

set(make_print "")
foreach(key IN LISTS keys)
  string(APPEND make_print "$(info ${key}=$(${key}))\n")
endforeach()
file(WRITE "${work}/report.mk" "${report}")
file(WRITE "${work}/Makefile" "include report.mk\n${make_print}all: ;\n")
execute_process(COMMAND "${MAKE}" -s -C "${work}" RESULT_VARIABLE rc OUTPUT_VARIABLE o
                ERROR_VARIABLE e)
expect("a Makefile that includes the report" "${o}${e}|${rc}" "${report}|0")
finish()
