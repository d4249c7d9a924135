# SPDX-License-Identifier: BSD-2-Clause
# Removes the run's test root once every test that used it has ended, passed or failed,
# unless TOLVANE_KEEP_TEST_ROOT is set in the environment, to look at what a test left.

cmake_minimum_required(VERSION 3.25)
if(NOT EXISTS "${ROOT_FILE}")
  return()
endif()
file(READ "${ROOT_FILE}" root)
# Its guard first, which would otherwise remove it too once ctest has gone.
execute_process(COMMAND sh "${CMAKE_CURRENT_LIST_DIR}/guard.sh" stop "${root}"
                        "${ROOT_FILE}.guard")
if(NOT "$ENV{TOLVANE_KEEP_TEST_ROOT}" STREQUAL "")
  message(STATUS "kept the test root: ${root}")
  return()
endif()
if(root MATCHES "/tolvane_[A-Za-z0-9]+$" AND IS_DIRECTORY "${root}")
  file(REMOVE_RECURSE "${root}")
endif()
file(REMOVE "${ROOT_FILE}")
