# SPDX-License-Identifier: BSD-2-Clause
# find_package(Tolvane 0.70) in a real CMake project that asks for the policies of CMake
# VARIANT (3.25, or "oldest": the oldest this CMake still accepts): its variables give what
# the installed tool answers, Tolvane::Tolvane links a program that then runs without
# LD_LIBRARY_PATH, and Tolvane::tolvane-config runs as a build step.

include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")

# 3.0 is the oldest level the package is for, and where CMake still expands @name@ in
# quoted arguments and takes quoted words for variables; CMake 4 refuses every level
# before 3.5, which is then the oldest there is. Asked of the CMake at hand.
if(VARIANT STREQUAL "oldest")
  file(WRITE "${work}/policy_probe.cmake" "cmake_minimum_required(VERSION 3.0)\n")
  execute_process(COMMAND "${CMAKE_COMMAND}" -P "${work}/policy_probe.cmake"
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(rc EQUAL 0)
    set(VARIANT 3.0)
  else()
    set(VARIANT 3.5)
  endif()
  message(STATUS "the oldest policy level this CMake accepts: ${VARIANT}")
endif()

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
