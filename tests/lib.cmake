# SPDX-License-Identifier: BSD-2-Clause
# Helpers for the test scripts that build the project and run what it installs. Include
# it from a script run with cmake -P; SOURCE_DIR, GENERATOR, CXX, NSS_WRAPPER and FIXTURES
# are the script's own variables.

cmake_minimum_required(VERSION 3.25)

set(tool_failed FALSE)

function(fail)
  string(JOIN "" text ${ARGN})
  message(SEND_ERROR "${text}")
  set(tool_failed TRUE PARENT_SCOPE)
endfunction()

# Configures the project in DIR with the given -D arguments; sets configure_rc and
# configure_log in the caller.
function(configure dir)
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${dir}" -G "${GENERATOR}"
            "-DCMAKE_CXX_COMPILER=${CXX}" -DBUILD_TESTING=OFF ${ARGN}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(configure_rc "${rc}" PARENT_SCOPE)
  set(configure_log "${out}${err}" PARENT_SCOPE)
endfunction()

function(configure_and_build dir)
  configure("${dir}" ${ARGN})
  if(NOT configure_rc EQUAL 0)
    message(FATAL_ERROR "configure failed:\n${configure_log}")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" --build "${dir}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "build failed:\n${out}")
  endif()
endfunction()

# Runs TOOL with the arguments after ACCOUNTS, a fixture name or "system"; sets out,
# err and status in the caller.
function(run_tool tool accounts)
  set(env "")
  if(NOT accounts STREQUAL "system")
    set(env "LD_PRELOAD=${NSS_WRAPPER}" "NSS_WRAPPER_PASSWD=${FIXTURES}/${accounts}/passwd"
            "NSS_WRAPPER_GROUP=${FIXTURES}/${accounts}/group")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env ${env} "${tool}" ${ARGN}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE o ERROR_VARIABLE e)
  set(out "${o}" PARENT_SCOPE)
  set(err "${e}" PARENT_SCOPE)
  set(status "${rc}" PARENT_SCOPE)
endfunction()

function(expect what actual expected)
  if(NOT actual STREQUAL expected)
    fail("${what}:\n--- got ---\n${actual}\n--- expected ---\n${expected}")
  endif()
  set(tool_failed "${tool_failed}" PARENT_SCOPE)
endfunction()

# Fails unless FILE holds exactly EXPECTED.
function(expect_file_text what file expected)
  if(EXISTS "${file}")
    file(READ "${file}" actual)
  else()
    set(actual "(${file} was not written)")
  endif()
  expect("${what}" "${actual}" "${expected}")
  set(tool_failed "${tool_failed}" PARENT_SCOPE)
endfunction()

# Runs a command that must succeed; stops the script with its output when it does not.
function(run_checked what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE o ERROR_VARIABLE o)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${o}")
  endif()
endfunction()

# Stops the script when a program the test needs is not installed.
function(require_program var name package)
  find_program(${var} ${name})
  if(NOT ${var})
    message(FATAL_ERROR "${name} is not installed; install Debian's ${package}")
  endif()
endfunction()

# Runs a program linked against the stand-in library, with no LD_LIBRARY_PATH: it finds
# the library through the run-time path its link recorded, or not at all.
function(run_probe program)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env --unset=LD_LIBRARY_PATH "${program}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE o ERROR_VARIABLE e)
  expect("${program}, found through the run-time path" "${o}${e}|${rc}" "tvprobe 42\n|0")
  set(tool_failed "${tool_failed}" PARENT_SCOPE)
endfunction()
