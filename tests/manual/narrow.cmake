# SPDX-License-Identifier: BSD-2-Clause
# A long account name stays whole on a narrow terminal: no hyphen is put into it. An
# install prefix wider than the line stays whole as well, without break points, since a
# package manager that moves the install rewrites it as one string; man then warns of
# that line alone, in the words of whichever groff is installed.

include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")

set(name postmastersystemaccountname)
set(MANUAL_PREFIX "/srv/a-prefix-wider-than-a-narrow-terminal/of-sixty-or-eighty-columns/tolvane")
configure_and_build("${WORK_DIR}/build" -DTOLVANE_MAILUSER=${name} -DTOLVANE_MAILGROUP=${name}
                    "-DCMAKE_INSTALL_PREFIX=${MANUAL_PREFIX}")
set(lib "${MANUAL_PREFIX}/lib/palvern-tolvane")
check_manual("${WORK_DIR}/build/man/tolvane-config.1" "${lib}" "${MANUAL_PREFIX}/etc/tolvane/userdb")
file(READ "${WORK_DIR}/build/man/tolvane-config.1" source)
# In roff, as the page writes it: "-" as "\-", and no "\:" anywhere inside.
string(REPLACE "-" "\\-" whole "${MANUAL_PREFIX}")
string(FIND "${source}" "\\%${whole}/" at)
if(at EQUAL -1)
  fail("the page breaks the prefix ${MANUAL_PREFIX} up")
endif()
find_program(MAN man)
if(NOT MAN)
  message(FATAL_ERROR "man is not installed; install Debian's man-db")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E env MANWIDTH=60 MAN_KEEP_FORMATTING=0
                        "${MAN}" -l "${WORK_DIR}/build/man/tolvane-config.1"
                OUTPUT_VARIABLE page RESULT_VARIABLE rc ERROR_QUIET)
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
