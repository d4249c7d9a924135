# SPDX-License-Identifier: BSD-2-Clause
# The project's switches take CMake's boolean words, in any case, and stop configure with
# the switch's name for any other text, which CMake would take as ON.
include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")

# Each row a reconfigure of a copy of one tree of the defaults.
configure_pristine("${WORK_DIR}/pristine")
# setting | refused (1) or taken (0)
foreach(row IN ITEMS "TOLVANE_HARDENING=nope|1" "TOLVANE_RELOCATABLE=perhaps|1"
                     "TOLVANE_STATIC=of|1" "TOLVANE_HARDENING=off|0" "TOLVANE_RELOCATABLE=No|0"
                     "TOLVANE_HARDENING=TRUE|0")
  string(REPLACE "|" ";" row "${row}")
  list(GET row 0 setting)
  list(GET row 1 refused)
  string(REGEX MATCH "^[A-Z_]+" name "${setting}")
  string(REGEX REPLACE "[^A-Za-z]" "_" dir "${setting}")
  reconfigure_copy("${WORK_DIR}/pristine" "${WORK_DIR}/${dir}" "${name}" "-D${setting}")
  string(REGEX REPLACE "[ \n]+" " " said "${configure_log}")
  if(refused)
    string(FIND "${said}" "${name} is a switch and takes ON or OFF" at)
    if(configure_rc EQUAL 0 OR at EQUAL -1)
      fail("-D${setting} was not refused naming the switch (${configure_rc}):\n${configure_log}")
    endif()
  elseif(NOT configure_rc EQUAL 0)
    fail("-D${setting} was refused:\n${configure_log}")
  endif()
endforeach()
finish_test()
