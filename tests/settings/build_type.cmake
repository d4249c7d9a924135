# SPDX-License-Identifier: BSD-2-Clause
# A plain configure builds optimised; a build type that is given is kept, None too.

include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")

foreach(given IN ITEMS "" None Debug)
  set(dir "${WORK_DIR}/build-${given}")
  if(given STREQUAL "")
    configure("${dir}")
    set(want Release)
  else()
    configure("${dir}" "-DCMAKE_BUILD_TYPE=${given}")
    set(want "${given}")
  endif()
  expect("configure with build type '${given}'" "${configure_rc}" 0)
  file(STRINGS "${dir}/CMakeCache.txt" type REGEX "^CMAKE_BUILD_TYPE:")
  expect("build type when '${given}' is given" "${type}" "CMAKE_BUILD_TYPE:STRING=${want}")
endforeach()

finish_test()
