# SPDX-License-Identifier: BSD-2-Clause
# find_package(Tolvane) in a cross build, given the sysroot as CMAKE_SYSROOT
# (VARIANT=sysroot) or as CMAKE_FIND_ROOT_PATH alone (VARIANT=find_root), or neither
# (VARIANT=none, where it must not be found outside the target's tree): the variables
# are the target's, Tolvane::Tolvane links against the sysroot's library directory, and
# the program runs on the target.

include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")

# With neither root given, the toolchain file's own root keeps every package of the build
# machine out of reach: the sysroot's install named as a plain build-machine path, which
# is where the build machine's own packages would lie, is not found.
if(VARIANT STREQUAL "none")
  execute_process(COMMAND "${CMAKE_COMMAND}"
    -S "${CMAKE_CURRENT_LIST_DIR}/../consumers/cmake" -B "${work}/build" -G "${GENERATOR}"
    --toolchain "${TOOLCHAIN}" "-DCMAKE_PREFIX_PATH=${sysroot}${CMAKE_INSTALL_PREFIX}"
    "-DVALUES=${work}/values.txt" "-DPROBE_DIR=${PROBE_DIR}"
    RESULT_VARIABLE rc OUTPUT_VARIABLE o ERROR_VARIABLE o)
  if(rc EQUAL 0 OR NOT o MATCHES "Could not find a package configuration file provided by")
    fail("a cross consumer with no root found a package of the build machine's (${rc}):\n${o}")
  endif()
  finish()
  return()
endif()

if(VARIANT STREQUAL "sysroot")
  set(root "-DCMAKE_SYSROOT=${sysroot}")
else()
  set(root "-DCMAKE_FIND_ROOT_PATH=${sysroot}")
endif()
run_checked("configuring the CMake consumer in the sysroot" "${CMAKE_COMMAND}"
  -S "${CMAKE_CURRENT_LIST_DIR}/../consumers/cmake" -B "${work}/build" -G "${GENERATOR}"
  --toolchain "${TOOLCHAIN}" "${root}" "-DCMAKE_PREFIX_PATH=${CMAKE_INSTALL_PREFIX}"
  "-DVALUES=${work}/values.txt" "-DPROBE_DIR=${PROBE_DIR}")
# The imported tool is the build machine's way to the sysroot's copy, like the link
# directory; config_tool in tolvane.pc is where the target has it.
file(READ "${target_values}" expected)
string(REPLACE "config_tool=/" "config_tool=${sysroot}/" expected "${expected}")
expect_file_text("find_package(Tolvane) in the sysroot" "${work}/values.txt" "${expected}")
string(REGEX MATCH "libdir=[^\n]*" libdir "${expected}")
string(REPLACE "libdir=" "${sysroot}" link_dir "${libdir}")
expect_file_text("Tolvane::Tolvane's link directory" "${work}/values.txt.link_dir" "${link_dir}\n")
run_checked("building the CMake consumer for the target" "${CMAKE_COMMAND}" --build "${work}/build")
run_checked("installing the CMake consumer" "${CMAKE_COMMAND}" --install "${work}/build"
            --prefix "${work}/stage")
expect_runs_on_target("${work}/stage/bin/app")
finish()
