# SPDX-License-Identifier: BSD-2-Clause
# A second build configured into a part's folder of another (build/package inside build,
# in either order) shares install scripts with it: installing the one whose script is no
# longer whole must stop before it installs anything, naming the folders, rather than
# install a mixture of the two under the wrong prefix.
include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")

function(expect_refused what build said)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env "DESTDIR=${WORK_DIR}/stage"
                          "${CMAKE_COMMAND}" --install "${build}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE o ERROR_VARIABLE e)
  string(REGEX REPLACE "[ \n]+" " " e "${e}")
  string(FIND "${e}" "${said}" at)
  if(rc EQUAL 0 OR at EQUAL -1)
    fail("${what}: cmake --install ${build} was not refused saying '${said}' (${rc}):\n${e}")
  endif()
  if(EXISTS "${WORK_DIR}/stage")
    file(GLOB_RECURSE left "${WORK_DIR}/stage/*")
    fail("${what}: cmake --install ${build} installed before it stopped: ${left}")
    file(REMOVE_RECURSE "${WORK_DIR}/stage")
  endif()
  set(tool_failed "${tool_failed}" PARENT_SCOPE)
endfunction()

set(outer "${WORK_DIR}/build")
set(inner "${WORK_DIR}/build/package")
foreach(order IN ITEMS "outer first" "inner first")
  file(REMOVE_RECURSE "${outer}")
  if(order STREQUAL "outer first")
    set(first "${outer}" "-DCMAKE_INSTALL_PREFIX=${WORK_DIR}/local")
    set(second "${inner}" -DCMAKE_INSTALL_PREFIX=/usr)
  else()
    set(first "${inner}" -DCMAKE_INSTALL_PREFIX=/usr)
    set(second "${outer}" "-DCMAKE_INSTALL_PREFIX=${WORK_DIR}/local")
  endif()
  foreach(build IN ITEMS first second)
    configure(${${build}})
    if(NOT configure_rc EQUAL 0)
      message(FATAL_ERROR "configure failed:\n${configure_log}")
    endif()
  endforeach()
  expect_refused("${order}" "${outer}"
                 "its folder '${inner}' holds another build of its own")
  # Configured last, the outer build's part has taken the inner build's install script.
  # Configured first, the inner build's own script is whole and stays its own.
  if(order STREQUAL "inner first")
    expect_refused("${order}" "${inner}" "cannot install '${inner}' as a build: it is the folder of the build in '${outer}'")
  endif()
endforeach()
finish_test()
