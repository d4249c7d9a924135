# SPDX-License-Identifier: BSD-2-Clause
# The README's benchmark still runs: bench/run.py --quick builds its three tools in this
# test's folder and measures each command once, holding them to the same targets. It runs
# from a copy of the sources, which must come out of it as it went in: the builds belong
# in the build folder given. Its relocatable tree goes into TMPDIR, here a folder of the
# test's own, which must be empty afterwards; and where TMPDIR's path holds what the tool
# refuses (a blank, say), or is relative, into /tmp.
include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")
find_package(Python3 REQUIRED COMPONENTS Interpreter)

# Where the benchmark puts its tree, for each TMPDIR: the TMPDIR given | where.
file(MAKE_DIRECTORY "${WORK_DIR}/tmp" "${WORK_DIR}/with blank" "${WORK_DIR}/new\nline")
set(cases
  "${WORK_DIR}/tmp|${WORK_DIR}/tmp"
  "${WORK_DIR}/tmp/|${WORK_DIR}/tmp"
  "${WORK_DIR}/with blank|/tmp"
  "${WORK_DIR}/new\nline|/tmp"
  "tmp|/tmp"
  "${WORK_DIR}/missing|/tmp"
  "|/tmp")
foreach(case IN LISTS cases)
  string(FIND "${case}" "|" bar)
  string(SUBSTRING "${case}" 0 ${bar} given)
  math(EXPR bar "${bar} + 1")
  string(SUBSTRING "${case}" ${bar} -1 want)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env "TMPDIR=${given}"
                          "${Python3_EXECUTABLE}" -B -c
                          "import sys; sys.path[:0] = [sys.argv[1]]; import run; print(run.temporary_parent(), end='')"
                          "${SOURCE_DIR}/bench"
                  WORKING_DIRECTORY "${WORK_DIR}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  expect("the benchmark's temporary folder for TMPDIR '${given}'" "${rc}|${out}${err}" "0|${want}")
endforeach()

# The sources as a clone holds them, and what the copy holds.
set(copy "${WORK_DIR}/sources")
copy_sources("${copy}")
file(GLOB_RECURSE before LIST_DIRECTORIES true RELATIVE "${copy}" "${copy}/*")

# Once with a TMPDIR that holds the tree, and once more, on the same builds, with one that
# the tool refuses, which must not hold it.
foreach(tmpdir IN ITEMS "${WORK_DIR}/tmp" "${WORK_DIR}/with blank")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env "TMPDIR=${tmpdir}"
                          "${Python3_EXECUTABLE}" -B "${copy}/bench/run.py" --quick
                          --build-dir "${WORK_DIR}/build"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    fail("bench/run.py --quick with TMPDIR ${tmpdir} failed (${rc}):\n${out}${err}")
  elseif(NOT EXISTS "${WORK_DIR}/build/bench/results.md")
    fail("bench/run.py --quick wrote no ${WORK_DIR}/build/bench/results.md:\n${out}")
  endif()
  file(GLOB left "${tmpdir}/*")
  if(left)
    fail("bench/run.py left ${left} in TMPDIR")
  endif()
  file(REMOVE "${WORK_DIR}/build/bench/results.md")
endforeach()
file(GLOB_RECURSE after LIST_DIRECTORIES true RELATIVE "${copy}" "${copy}/*")
set(added "${after}")
list(REMOVE_ITEM added ${before})
if(added)
  fail("bench/run.py wrote into the sources: ${added}")
endif()
finish_test()
