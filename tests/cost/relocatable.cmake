# SPDX-License-Identifier: BSD-2-Clause
# Finding and checking the install's root at run time costs a relocatable tool only so many
# instructions more than the same build without it: both built here alike, and measured in
# one run.
include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")
find_package(Python3 REQUIRED COMPONENTS Interpreter)

configure_and_build("${WORK_DIR}/fixed" -DCMAKE_BUILD_TYPE=Release)
configure_and_build("${WORK_DIR}/relocatable" -DCMAKE_BUILD_TYPE=Release -DTOLVANE_RELOCATABLE=ON)
execute_process(COMMAND "${Python3_EXECUTABLE}" "${CMAKE_CURRENT_LIST_DIR}/check_cost.py"
                        "${WORK_DIR}/fixed/src/tolvane-config" "${WORK_DIR}/measure"
                        --relocatable "${WORK_DIR}/relocatable/bin/tolvane-config"
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the relocatable tool costs more than its limits allow")
endif()
