# SPDX-License-Identifier: BSD-2-Clause
# Fails on any cppcheck finding in the tool and the fuzz target. A finding kept on purpose
# is suppressed at its place with a cppcheck-suppress comment that says why.
#
# One configuration is checked, the one CI builds (Linux on x86-64), named with -D: left to
# itself cppcheck also tries each #if branch, and newer versions fail to parse the aarch64
# register variables, so the verdict would depend on the version.
include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")
require_tool(CPPCHECK cppcheck)
lint("cppcheck" "${CPPCHECK}" --enable=warning,style,performance,portability --std=c++20
     --language=c++ --inline-suppr --error-exitcode=1 --quiet -D__linux__ -D__x86_64__ -I src
     -I "${BUILD_DIR}/src/generated" ${analysed})
