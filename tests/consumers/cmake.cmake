# SPDX-License-Identifier: BSD-2-Clause
# find_package(Tolvane 0.70) in a real CMake project that asks for the policies of CMake
# VARIANT (3.0 or 3.25): its variables give what the installed
# tool answers, Tolvane::Tolvane links a program that then runs without LD_LIBRARY_PATH,
# and Tolvane::tolvane-config runs as a build step.

include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")

run_checked("configuring the CMake consumer" "${CMAKE_COMMAND}"
  -S "${CMAKE_CURRENT_LIST_DIR}/cmake" -B "${work}/build" -G "${GENERATOR}"
  "-DCMAKE_CXX_COMPILER=${CXX}" "-DCMAKE_PREFIX_PATH=${prefix}"
  "-DVALUES=${work}/values.txt" "-DPROBE_DIR=${PROBE_DIR}" "-DPOLICY_VERSION=${VARIANT}")
expect_values("find_package(Tolvane)" "${work}/values.txt")
file(READ "${expected_ldflags}" ldflags)
string(REGEX REPLACE "^-L([^ ]*) .*" "\\1" libdir "${ldflags}")
expect_file_text("Tolvane::Tolvane's link directory" "${work}/values.txt.link_dir" "${libdir}\n")
run_checked("building the CMake consumer" "${CMAKE_COMMAND}" --build "${work}/build")
run_probe("${work}/build/app")
file(READ "${work}/build/tool_answers.txt" answers)
expect("Tolvane::tolvane-config as a build step" "${answers}" "yes\n0.73.2\n")
finish()
