# SPDX-License-Identifier: BSD-2-Clause
# Each release name given to run.sh becomes a folder below the run's own, which is
# mounted and then removed as root: a name that is empty, holds a "/" or "..", or is
# given twice is refused with one line and status 2, before anything is checked, made or
# mounted, whoever runs it.
include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")

# The arguments as a shell writes them | the refusal.
set(cases
  "''|'' is not a Debian release name (trixie, sid, ...)"
  "..|'..' is not a Debian release name (trixie, sid, ...)"
  "trixie ../../etc|'../../etc' is not a Debian release name (trixie, sid, ...)"
  "trixie/x|'trixie/x' is not a Debian release name (trixie, sid, ...)"
  "trixie Sid|'Sid' is not a Debian release name (trixie, sid, ...)"
  "-rf|'-rf' is not a Debian release name (trixie, sid, ...)"
  "sid 'x y'|'x y' is not a Debian release name (trixie, sid, ...)"
  "sid trixie sid|sid is given twice")
file(MAKE_DIRECTORY "${WORK_DIR}/tmp")
foreach(case IN LISTS cases)
  string(FIND "${case}" "|" bar)
  string(SUBSTRING "${case}" 0 ${bar} words)
  math(EXPR bar "${bar} + 1")
  string(SUBSTRING "${case}" ${bar} -1 why)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env "TMPDIR=${WORK_DIR}/tmp"
                          sh -c "exec sh \"\$0\" ${words}" "${CMAKE_CURRENT_LIST_DIR}/run.sh"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  expect("run.sh ${words}: status, output and message" "${rc}|${out}|${err}"
         "2||tests/releases/run.sh: ${why}\n")
  file(GLOB made "${WORK_DIR}/tmp/*")
  if(made)
    fail("run.sh ${words} made ${made}")
  endif()
endforeach()
finish_test()
