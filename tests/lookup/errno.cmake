# SPDX-License-Identifier: BSD-2-Clause
# Each errno that a lookup may leave for a name that is not there is said as a missing
# group or user, and any other as the error it is, in one line with status 1 and no
# report. SHIM is the lookup shim; Linux's errno numbers.
include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")
runnable_tool(tool)
# The loader splits LD_PRELOAD at blanks, and the build folder's path may hold one.
file(COPY "${SHIM}" DESTINATION "${WORK_DIR}/shim")
get_filename_component(name "${SHIM}" NAME)
set(shim "${WORK_DIR}/shim/${name}")

# "errno|what misses|the line's reason"
foreach(row IN ITEMS "0|group|No such group" "2|group|No such group" "3|group|No such group"
                     "9|group|No such group" "1|group|No such group"
                     "5|group|Input/output error" "13|group|Permission denied"
                     "0|user|No such user" "1|user|No such user" "3|user|No such user"
                     "24|user|Too many open files")
  string(REPLACE "|" ";" row "${row}")
  list(GET row 0 number)
  list(GET row 1 which)
  list(GET row 2 reason)
  if(which STREQUAL "group")
    set(line "Cannot obtain information for groupid palvern: ${reason}")
  else()
    set(line "Cannot obtain information for user palvern: ${reason}")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env "LD_PRELOAD=${shim}"
                          "TOLVANE_SHIM_ERRNO=${number}" "TOLVANE_SHIM_MISS=${which}"
                          "${tool}" --version --configfiles --version
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  expect("errno ${number} from the ${which} lookup" "${out}|${err}|${status}"
         "0.73.2\n|${line}\n|1")
endforeach()
finish_test()
