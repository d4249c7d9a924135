# SPDX-License-Identifier: BSD-2-Clause
# Fails on any clang-tidy finding in the tool and the fuzz target, with the checks of
# .clang-tidy and the build's own compile commands.
#
# A package build's flags (CXXFLAGS) are GCC's, and clang-tidy reads them from the compile
# commands through clang's driver, which refuses some (-mtls-dialect=gnu2) and, with the
# warnings as errors, others it would only pass over (-ffat-lto-objects). Each such flag
# is asked of clang-tidy on an empty file; those it refuses are left out of a copy of the
# compile commands that it reads instead, and named. They change what the compiler makes,
# not what the source says, which is all that clang-tidy looks at.
include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")
require_tool(CLANG_TIDY clang-tidy-14 clang-tidy)

set(work "${BUILD_DIR}/lint_clang_tidy")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}")
file(WRITE "${work}/empty.cpp" "")
file(READ "${BUILD_DIR}/compile_commands.json" commands)
# Code-generation, warning and debugging options: none of them takes a separate value.
string(REGEX MATCHALL " -(f|m|g|W[^l]|O)[^ \"\\\\]*" words "${commands}")
list(REMOVE_DUPLICATES words)
set(left_out "")
foreach(word IN LISTS words)
  string(STRIP "${word}" flag)
  execute_process(
    COMMAND "${CLANG_TIDY}" --quiet "--config={Checks: '-*,readability-braces-around-statements'}"
            "${work}/empty.cpp" -- -xc++ -Werror "${flag}"
    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(NOT rc EQUAL 0)
    # The whole word only: a shorter flag may begin a longer one.
    string(REGEX REPLACE "([][+.*()^$|?\\])" "\\\\\\1" pattern "${word}")
    string(REGEX REPLACE "${pattern}([ \"])" "\\1" commands "${commands}")
    list(APPEND left_out "${flag}")
  endif()
endforeach()
if(left_out)
  string(JOIN " " left_out ${left_out})
  message(STATUS "clang-tidy does not take ${left_out}: left out of the compile commands it reads")
endif()
file(WRITE "${work}/compile_commands.json" "${commands}")
lint("clang-tidy" "${CLANG_TIDY}" --quiet -p "${work}" ${analysed})
