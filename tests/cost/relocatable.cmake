# SPDX-License-Identifier: BSD-2-Clause
# Finding and checking the install's root at run time costs a relocatable tool only so many
# instructions more than the same build without it: the default configuration's tool and
# the shared relocatable tree's (tests/trees/), both Release builds with the same flags,
# measured in one run.
include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")
find_package(Python3 REQUIRED COMPONENTS Interpreter)

if(DEFINED DEFAULT_TREE)
  set(fixed "${DEFAULT_TREE}/build")
else()
  set(fixed "${DEFAULT_BUILD}")
endif()
execute_process(COMMAND "${Python3_EXECUTABLE}" "${CMAKE_CURRENT_LIST_DIR}/check_cost.py"
                        "${fixed}/src/tolvane-config" "${WORK_DIR}/measure"
                        --relocatable "${TREE}/build/bin/tolvane-config"
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the relocatable tool costs more than its limits allow")
endif()
