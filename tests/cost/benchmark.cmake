# SPDX-License-Identifier: BSD-2-Clause
# The README's benchmark still runs: bench/run.py --quick builds its three tools in this
# test's folder and measures each command once, holding them to the same targets.
include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")

find_package(Python3 REQUIRED COMPONENTS Interpreter)
execute_process(COMMAND "${Python3_EXECUTABLE}" "${SOURCE_DIR}/bench/run.py" --quick
                        --build-dir "${WORK_DIR}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  fail("bench/run.py --quick failed (${rc}):\n${out}${err}")
elseif(NOT EXISTS "${WORK_DIR}/bench/results.md")
  fail("bench/run.py --quick wrote no ${WORK_DIR}/bench/results.md:\n${out}")
endif()
finish_test()
