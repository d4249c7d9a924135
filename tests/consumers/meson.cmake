# SPDX-License-Identifier: BSD-2-Clause
# dependency('tolvane', version: '>=0.70') in a real Meson project: get_variable gives what
# the installed tool answers, the program links and runs without LD_LIBRARY_PATH, and a
# requirement above the installed version stops the setup.

include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")
require_program(MESON meson meson)

set(env "${CMAKE_COMMAND}" -E env "${pkg_config_env}" "CXX=${CXX}")
set(source "${CMAKE_CURRENT_LIST_DIR}/meson")
run_checked("meson setup" ${env} "${MESON}" setup "${work}/build" "${source}"
            "-Dprobe_dir=${PROBE_DIR}")
expect_values("dependency('tolvane')" "${work}/build/values.txt")
run_checked("meson compile" "${MESON}" compile -C "${work}/build")
run_probe("${work}/build/app")

execute_process(COMMAND ${env} "${MESON}" setup "${work}/too_new" "${source}"
                        "-Dprobe_dir=${PROBE_DIR}" "-Drequirement=>=0.74"
                RESULT_VARIABLE rc OUTPUT_VARIABLE o ERROR_VARIABLE o)
if(rc EQUAL 0 OR NOT o MATCHES "tolvane")
  fail("meson setup with >=0.74 should fail over tolvane (status ${rc}):\n${o}")
endif()
finish()
