# SPDX-License-Identifier: BSD-2-Clause
# The uninstall target removes every file that `cmake --install` put in place, into a
# prefix and staged with DESTDIR, and says so when nothing was installed.
include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")

set(prefix "${WORK_DIR}/prefix")
configure_and_build("${WORK_DIR}/build" "-DCMAKE_INSTALL_PREFIX=${prefix}")
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${WORK_DIR}/build" --target uninstall
                RESULT_VARIABLE rc OUTPUT_VARIABLE o ERROR_VARIABLE o)
if(rc EQUAL 0 OR NOT o MATCHES "nothing to uninstall")
  fail("uninstall before any install did not say there is nothing to uninstall:\n${o}")
endif()
foreach(stage IN ITEMS "" "${WORK_DIR}/stage")
  run_checked("cmake --install" "${CMAKE_COMMAND}" -E env "DESTDIR=${stage}"
              "${CMAKE_COMMAND}" --install "${WORK_DIR}/build")
  file(GLOB_RECURSE installed LIST_DIRECTORIES false "${stage}${prefix}/*")
  list(LENGTH installed n)
  if(n LESS 7)
    fail("the install put only ${n} files in place: ${installed}")
  endif()
  run_checked("the uninstall target" "${CMAKE_COMMAND}" -E env "DESTDIR=${stage}"
              "${CMAKE_COMMAND}" --build "${WORK_DIR}/build" --target uninstall)
  file(GLOB_RECURSE left LIST_DIRECTORIES false "${stage}${prefix}/*")
  expect("files left after uninstall (DESTDIR '${stage}')" "${left}" "")
endforeach()
finish_test()
