# SPDX-License-Identifier: BSD-2-Clause
# Fails on any cppcheck finding in the tool and the fuzz target. A finding kept on purpose
# is suppressed at its place with a cppcheck-suppress comment that says why.

include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")
require_tool(CPPCHECK cppcheck)
# Newer versions stop following branches early unless asked to follow them all, and say so
# as a finding; older ones follow them all and know no such option.
execute_process(COMMAND "${CPPCHECK}" --help OUTPUT_VARIABLE help ERROR_QUIET)
set(depth "")
if(help MATCHES "--check-level=")
  set(depth --check-level=exhaustive)
endif()
lint("cppcheck" "${CPPCHECK}" ${depth} --enable=warning,style,performance,portability --std=c++20
     --language=c++ --inline-suppr --error-exitcode=1 --quiet -I src
     -I "${BUILD_DIR}/src/generated" ${analysed})
