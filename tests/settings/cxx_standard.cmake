# SPDX-License-Identifier: BSD-2-Clause
# The project asks for C++20 at least: a newer standard that the caller or a toolchain
# gives stands, and an older one is raised on the targets alone, without a word.

include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")

foreach(given IN ITEMS "" 17 23)
  set(dir "${WORK_DIR}/build-${given}")
  set(args -DCMAKE_EXPORT_COMPILE_COMMANDS=ON)
  set(want 20)
  if(NOT given STREQUAL "")
    list(APPEND args "-DCMAKE_CXX_STANDARD=${given}")
    if(given GREATER 20)
      set(want ${given})
    endif()
  endif()
  configure("${dir}" ${args})
  expect("configure with the standard '${given}'" "${configure_rc}" 0)
  if(configure_log MATCHES "CMAKE_CXX_STANDARD[^\n]*modified")
    fail("configure with the standard '${given}' overrides it: ${configure_log}")
  endif()
  file(READ "${dir}/compile_commands.json" commands)
  string(REGEX MATCHALL "-std=[a-z+0-9]+" flags "${commands}")
  list(REMOVE_DUPLICATES flags)
  # clang 14 spells C++23 by its draft name.
  string(REPLACE "-std=c++2b" "-std=c++23" flags "${flags}")
  expect("the standard when '${given}' is given" "${flags}" "-std=c++${want}")
endforeach()

finish_test()
