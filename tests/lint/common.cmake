# SPDX-License-Identifier: BSD-2-Clause
# What the lint scripts share. Run each with cmake -P and SOURCE_DIR (the source tree);
# the analysers also take BUILD_DIR, the build tree with compile_commands.json.

cmake_minimum_required(VERSION 3.25)

# The C and C++ sources of the project, and the ones the analysers read: the tool and the
# fuzz target, the code that ships or checks what ships.
file(GLOB_RECURSE c_sources RELATIVE "${SOURCE_DIR}"
     "${SOURCE_DIR}/src/*.cpp" "${SOURCE_DIR}/src/*.h" "${SOURCE_DIR}/tests/*.cpp"
     "${SOURCE_DIR}/tests/*.h" "${SOURCE_DIR}/fuzz/*.cpp" "${SOURCE_DIR}/bench/*.c")
file(GLOB analysed RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/src/*.cpp" "${SOURCE_DIR}/fuzz/*.cpp")

function(require_tool var)
  find_program(${var} NAMES ${ARGN})
  if(NOT ${var})
    list(GET ARGN 0 name)
    message(FATAL_ERROR "${name} is not installed; install Debian's ${name}")
  endif()
endfunction()

# Runs the linter from the source tree and fails with its output on a finding.
function(lint what)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${SOURCE_DIR}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} found something (${rc}):\n${out}")
  endif()
endfunction()
