# SPDX-License-Identifier: BSD-2-Clause
# A prefix that holds "]==]", which configure accepts, installs: the install script and
# the CMake package write it in a bracket argument that it cannot close.

include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")

include("${SOURCE_DIR}/cmake/literal.cmake")

# Given in a cache script: as a -D word in a CMake list, its "]"s would stop the list
# from splitting.
set(prefix "${WORK_DIR}/p]==]y")
tolvane_cmake_literal(literal "${prefix}")
file(WRITE "${WORK_DIR}/settings.cmake" "set(CMAKE_INSTALL_PREFIX ${literal} CACHE PATH \"\")\n")
configure_and_build("${WORK_DIR}/build" -C "${WORK_DIR}/settings.cmake"
                    "-DTOLVANE_LIBDIR=${WORK_DIR}/lib")
run_checked("cmake --install" "${CMAKE_COMMAND}" --install "${WORK_DIR}/build")
# cmake -E env takes a word with "=" for a variable, so the tool runs through a link.
file(CREATE_LINK "${prefix}/bin/tolvane-config" "${WORK_DIR}/tool" SYMBOLIC)
run_tool("${WORK_DIR}/tool" account --configfiles)
string(REGEX MATCH "sbindir=[^\n]*" sbindir "${out}")
expect("the installed tool's sbindir" "${sbindir}|${status}" "sbindir=${prefix}/sbin|0")

# The package, read by a project of its own, from the prefix.
tolvane_cmake_literal(literal "${prefix}/lib/cmake/Tolvane")
file(WRITE "${WORK_DIR}/consumer.cmake" "set(Tolvane_DIR ${literal} CACHE PATH \"\")\n")
file(WRITE "${WORK_DIR}/consumer/CMakeLists.txt" "cmake_minimum_required(VERSION 3.25)
project(bracket_prefix NONE)
find_package(Tolvane REQUIRED)
file(WRITE \"\${CMAKE_BINARY_DIR}/sbindir.txt\" \"\${Tolvane_SBINDIR}\")
")
run_checked("find_package(Tolvane) under the prefix" "${CMAKE_COMMAND}"
            -S "${WORK_DIR}/consumer" -B "${WORK_DIR}/consumer/build"
            -C "${WORK_DIR}/consumer.cmake")
expect_file_text("Tolvane_SBINDIR" "${WORK_DIR}/consumer/build/sbindir.txt" "${prefix}/sbin")

finish_test()
