# SPDX-License-Identifier: BSD-2-Clause
# cmake --install --prefix with another prefix than the build's stops before it installs
# anything, since every installed file would report the build's own paths. The build's
# prefix spelt another way, and DESTDIR staging, install as usual.

include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")

set(dir "${WORK_DIR}/build")
configure_and_build("${dir}" "-DCMAKE_INSTALL_PREFIX=${WORK_DIR}/configured")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${dir}" --prefix "${WORK_DIR}/elsewhere"
                RESULT_VARIABLE rc OUTPUT_VARIABLE o ERROR_VARIABLE e)
string(REGEX REPLACE "[ \n]+" " " said "${e}")
if(rc EQUAL 0 OR NOT said MATCHES "configured for the prefix '${WORK_DIR}/configured'.*\
Configure with -DCMAKE_INSTALL_PREFIX=${WORK_DIR}/elsewhere instead, stage the install with DESTDIR")
  fail("cmake --install --prefix elsewhere was not stopped with its reason (${rc}):\n${e}")
endif()
if(EXISTS "${WORK_DIR}/elsewhere")
  file(GLOB_RECURSE left "${WORK_DIR}/elsewhere/*")
  fail("cmake --install --prefix elsewhere installed files before it stopped: ${left}")
endif()

run_checked("cmake --install --prefix with the build's prefix and a trailing /"
            "${CMAKE_COMMAND}" --install "${dir}" --prefix "${WORK_DIR}/configured/./")
run_tool("${WORK_DIR}/configured/bin/tolvane-config" noaccount --ldflags)
set(lib "${WORK_DIR}/configured/lib/palvern-tolvane")
expect("the installed tool" "${out}" "-L${lib} -Wl,-rpath -Wl,${lib}\n")

finish_test()
