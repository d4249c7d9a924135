# SPDX-License-Identifier: BSD-2-Clause
# What every test script starts with: its own environment, the test root its folders
# lie below, a clean folder of its own, and how it records a failed check and ends.
# Included by tests/lib.cmake.

set(tool_failed FALSE)

# Nested builds get an environment of their own: a make or a test driver that runs the
# suite (make -j test, a package manager's test step) leaves its jobserver in MAKEFLAGS,
# and a make that a test starts would then warn that the jobserver is gone.
foreach(variable IN ITEMS MAKEFLAGS MAKELEVEL MFLAGS)
  unset(ENV{${variable}})
endforeach()
# A package build may choose its tests in the environment (TOLVANE_TEST_LEAVE_OUT,
# TOLVANE_TEST_ONLY, tests/labels.cmake); that choice is the package's, not that of the
# projects a test configures for itself, which set their own where they need one.
foreach(variable IN ITEMS TOLVANE_TEST_LEAVE_OUT TOLVANE_TEST_ONLY)
  unset(ENV{${variable}})
endforeach()

# WORK_DIR, WORK_ROOT, ROOT and the trees TREE, DEFAULT_TREE and PLACEHOLDER_TREE are given below the run's private test
# root, whose path the first test of the run wrote to TEST_ROOT_FILE (tests/root/make.cmake);
# the shared trees lie in its folder trees (tests/trees/).
if(DEFINED TEST_ROOT_FILE)
  if(NOT EXISTS "${TEST_ROOT_FILE}")
    message(FATAL_ERROR "no test root: ${TEST_ROOT_FILE} is missing; run the tests with "
                        "ctest, which makes the root before the first test that needs it")
  endif()
  file(READ "${TEST_ROOT_FILE}" test_root)
  foreach(variable IN ITEMS WORK_DIR WORK_ROOT ROOT TREE DEFAULT_TREE PLACEHOLDER_TREE)
    if(DEFINED ${variable})
      set(${variable} "${test_root}/${${variable}}")
    endif()
  endforeach()
endif()

function(fail)
  string(JOIN "" text ${ARGN})
  message(SEND_ERROR "${text}")
  set(tool_failed TRUE PARENT_SCOPE)
endfunction()

# A package build that runs the suite exports its compiler and linker flags, which CMake
# takes into every build configured while they are set. A test that builds the project
# passes them through, as the package build would, and asserts only what this project
# adds; a test whose point is a choice of the project's own (the unhardened build, what
# Debug does) calls this first and says so, so that its build holds the project's flags
# alone. The flags meant for the suite's compiler are never handed to another one
# (configure, below).
set(caller_flag_variables CFLAGS CXXFLAGS CPPFLAGS LDFLAGS)
set(suite_cxx "${CXX}")
function(clear_caller_flags)
  foreach(variable IN LISTS caller_flag_variables)
    unset(ENV{${variable}})
  endforeach()
endfunction()

# Ends a test script: it fails when any check failed.
function(finish_test)
  if(tool_failed)
    get_filename_component(name "${CMAKE_SCRIPT_MODE_FILE}" NAME_WE)
    message(FATAL_ERROR "${name} failed")
  endif()
endfunction()

# Starts a test script in a clean folder of its own.
if(DEFINED WORK_DIR)
  file(REMOVE_RECURSE "${WORK_DIR}")
  file(MAKE_DIRECTORY "${WORK_DIR}")
endif()
