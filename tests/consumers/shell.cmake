# SPDX-License-Identifier: BSD-2-Clause
# The report read as shell assignments, eval "$(tolvane-config --configfiles)", in dash and
# in bash, and as make assignments by the README's Makefile that includes it: every
# variable holds exactly what the tool wrote, nothing is run or expanded on the way, and a
# failed lookup fails make instead of leaving a report for later runs to read as empty.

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

# The README's Makefile, whose first rule builds app: here app prints each variable, in
# its recipe, which make expands once report.mk has been made and read.
set(make_print "")
foreach(key IN LISTS keys)
  string(APPEND make_print "$(info ${key}=$(${key}))")
endforeach()
readme_fragment(fragment make)
file(MAKE_DIRECTORY "${work}/make")
file(WRITE "${work}/make/Makefile" "${fragment}app:\n\t@:${make_print}\n")
set(make_env "PATH=${prefix}/bin:$ENV{PATH}" "LD_PRELOAD=${NSS_WRAPPER}"
             "NSS_WRAPPER_PASSWD=${FIXTURES}/${accounts}/passwd")
# A failed lookup, the group missing, fails make and leaves neither report.mk nor its
# temporary file, so that the next run looks the account up again instead of reading
# empty values.
file(WRITE "${work}/no-group" "")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env ${make_env} "NSS_WRAPPER_GROUP=${work}/no-group"
                        "${MAKE}" -s -C "${work}/make"
                RESULT_VARIABLE rc OUTPUT_VARIABLE o ERROR_VARIABLE e)
file(GLOB left RELATIVE "${work}/make" "${work}/make/*")
if(rc EQUAL 0 OR NOT e MATCHES "Cannot obtain information for groupid ")
  fail("the Makefile after a failed lookup: status ${rc}, not an error naming the lookup:\n${o}${e}")
endif()
expect("files the Makefile left after a failed lookup" "${left}" "Makefile")
# Then, with the account there, every variable holds exactly what the tool wrote. A
# second run, with the group gone again, reads the report.mk the first one made instead
# of looking the account up.
foreach(run IN ITEMS first second)
  if(run STREQUAL "first")
    set(group "${FIXTURES}/${accounts}/group")
  else()
    set(group "${work}/no-group")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env ${make_env} "NSS_WRAPPER_GROUP=${group}"
                          "${MAKE}" -s -C "${work}/make"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE o ERROR_VARIABLE e)
  expect("the README's Makefile, ${run} run" "${o}${e}|${rc}" "${report}|0")
endforeach()
expect_file_text("the report.mk the Makefile made" "${work}/make/report.mk" "${report}")
finish()
