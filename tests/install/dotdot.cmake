# SPDX-License-Identifier: BSD-2-Clause
# cmake --install refuses a prefix or a DESTDIR with a ".." component before it installs
# anything: after a symbolic link, ".." leads up from where the link points, so the files
# would land elsewhere than the spelling says, while the tool reports the spelling.
include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")

set(build "${WORK_DIR}/build")
configure_and_build("${build}" "-DCMAKE_INSTALL_PREFIX=${WORK_DIR}/inst/fixed")
# inst/lnk leads to elsewhere/deep, so inst/lnk/../fixed is elsewhere/fixed.
file(MAKE_DIRECTORY "${WORK_DIR}/elsewhere/deep" "${WORK_DIR}/inst")
file(CREATE_LINK "${WORK_DIR}/elsewhere/deep" "${WORK_DIR}/inst/lnk" SYMBOLIC)

foreach(case IN ITEMS "--prefix|${WORK_DIR}/inst/lnk/../fixed|"
                      "DESTDIR||${WORK_DIR}/inst/lnk/../stage"
                      "DESTDIR, relative||stage/..")
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 what)
  list(GET case 1 prefix)
  list(GET case 2 destdir)
  set(prefix_args "")
  if(NOT prefix STREQUAL "")
    set(prefix_args --prefix "${prefix}")
    set(place "${prefix}")
  else()
    set(place "${destdir}")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env "DESTDIR=${destdir}"
                          "${CMAKE_COMMAND}" --install "${build}" ${prefix_args}
                  WORKING_DIRECTORY "${WORK_DIR}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE o ERROR_VARIABLE e)
  string(REGEX REPLACE "[ \n]+" " " said "${e}")
  string(FIND "${said}" "cannot install into '${place}' given as" at)
  if(rc EQUAL 0 OR at EQUAL -1)
    fail("${what} with '..': not refused with its reason (${rc}):\n${e}")
  endif()
  file(GLOB_RECURSE installed "${WORK_DIR}/inst/*" "${WORK_DIR}/elsewhere/*" "${WORK_DIR}/stage/*")
  list(REMOVE_ITEM installed "${WORK_DIR}/inst/lnk")
  if(NOT installed STREQUAL "")
    fail("${what} with '..': files were installed before the refusal: ${installed}")
  endif()
endforeach()
finish_test()
