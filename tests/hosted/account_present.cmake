# SPDX-License-Identifier: BSD-2-Clause
# The whole suite once more as it runs on the machines the tool is built for: a mail
# server or a package builder whose own database has the mail account, and a clone at a
# path with a blank in it. The sources are copied to such a path, built there, and the
# suite runs with the account fixture bound over /etc/passwd and /etc/group in a private
# mount namespace (as root, or in a user namespace). Every test must choose its own account database and
# keep its installs out of the clone's path, or it fails here.

include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")

# A copy at a path with a blank, as a clone holds the sources.
set(clone "${WORK_DIR}/clone with blank")
copy_sources("${clone}")
set(build "${clone}/build/ci")
run_checked("configuring the copy" "${CMAKE_COMMAND}" -S "${clone}" -B "${build}"
  -G "${GENERATOR}" "-DCMAKE_CXX_COMPILER=${CXX}" -DCMAKE_BUILD_TYPE=Release
  -DTOLVANE_REQUIRE_TESTS=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DTOLVANE_CHECK_COST=OFF)
run_checked("building the copy" "${CMAKE_COMMAND}" --build "${build}")

execute_process(
  COMMAND sh "${account_files_script}" "${FIXTURES}/account"
          sh -c "getent passwd palvern && exec \"$@\"" sh
          "${CMAKE_CTEST_COMMAND}" --test-dir "${build}" -j 8 --output-on-failure
  RESULT_VARIABLE rc OUTPUT_VARIABLE o ERROR_VARIABLE o)
if(NOT rc EQUAL 0 OR NOT o MATCHES "^palvern:x:1042:")
  fail("the suite with the mail account in the system's database, from a path with a "
       "blank (${rc}):\n${o}")
endif()
string(REGEX MATCH "[0-9]+% tests passed[^\n]*" summary "${o}")
message(STATUS "${summary}")

finish_test()
