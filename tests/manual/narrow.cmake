# SPDX-License-Identifier: BSD-2-Clause
# A long account name stays whole on a narrow terminal: no hyphen is put into it.

include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")

set(name postmastersystemaccountname)
configure_and_build("${WORK_DIR}/build" -DTOLVANE_MAILUSER=${name} -DTOLVANE_MAILGROUP=${name})
find_program(MAN man)
if(NOT MAN)
  message(FATAL_ERROR "man is not installed; install Debian's man-db")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E env MANWIDTH=60 MAN_KEEP_FORMATTING=0
                        "${MAN}" -l "${WORK_DIR}/build/man/tolvane-config.1"
                OUTPUT_VARIABLE page RESULT_VARIABLE rc)
expect("man -l" "${rc}" 0)
string(REGEX MATCHALL "postm" starts "${page}")
string(REGEX MATCHALL "${name}" whole "${page}")
list(LENGTH starts n_starts)
list(LENGTH whole n_whole)
expect("the account name, whole each time it starts at MANWIDTH=60" "${n_whole}" "${n_starts}")
if(n_whole LESS 4)
  fail("the page shows the account name ${n_whole} times:\n${page}")
endif()

finish_test()
