# SPDX-License-Identifier: BSD-2-Clause
# The tool's start-up and answers against the floor of a process (check_cost.py). TOOL is
# the build tree's; a relocatable one (RELOCATABLE=ON) answers for the tree it lies in,
# which is the build folder below the clone, whose path may hold what the tool rightly
# refuses, so it is measured as a copy laid out as a tree in the run's own root. TREE_MARK
# and BINDIR say where the tree's tolvane.pc and tool lie below its root (tests/lib.cmake).
include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")
find_package(Python3 REQUIRED COMPONENTS Interpreter)

runnable_tool(tool)
execute_process(COMMAND "${Python3_EXECUTABLE}" "${CMAKE_CURRENT_LIST_DIR}/check_cost.py"
                        "${tool}" "${WORK_DIR}/floor" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the tool costs more than the floor allows")
endif()
