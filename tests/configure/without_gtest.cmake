# SPDX-License-Identifier: BSD-2-Clause
# A plain configure, tests on as by default, on a machine without GoogleTest builds the tool
# and says in one line what would turn the tests on; asked for with TOLVANE_REQUIRE_TESTS,
# as the presets do, it stops instead.

include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")

set(without_gtest -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON)
execute_process(COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${WORK_DIR}/build"
                        -G "${GENERATOR}" "-DCMAKE_CXX_COMPILER=${CXX}" ${without_gtest}
                RESULT_VARIABLE rc OUTPUT_VARIABLE log ERROR_VARIABLE log)
string(REGEX MATCHALL "[^\n]*libgtest-dev[^\n]*" said "${log}")
list(LENGTH said lines)
expect("a plain configure without GoogleTest, and its lines naming libgtest-dev" "${rc}|${lines}" "0|1")
run_checked("building without GoogleTest" "${CMAKE_COMMAND}" --build "${WORK_DIR}/build")
run_tool("${WORK_DIR}/build/src/tolvane-config" noaccount --version)
expect("the tool built without GoogleTest" "${out}" "0.73.2\n")

execute_process(COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${WORK_DIR}/required"
                        -G "${GENERATOR}" "-DCMAKE_CXX_COMPILER=${CXX}" ${without_gtest}
                        -DTOLVANE_REQUIRE_TESTS=ON
                RESULT_VARIABLE rc OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(rc EQUAL 0 OR NOT log MATCHES "install Debian's libgtest-dev")
  fail("TOLVANE_REQUIRE_TESTS=ON without GoogleTest did not stop (${rc}):\n${log}")
endif()

finish_test()
