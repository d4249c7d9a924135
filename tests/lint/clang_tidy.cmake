# SPDX-License-Identifier: BSD-2-Clause
# Fails on any clang-tidy finding in the tool and the fuzz target, with the checks of
# .clang-tidy and the build's own compile commands.
include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")
require_tool(CLANG_TIDY clang-tidy-14 clang-tidy)
lint("clang-tidy" "${CLANG_TIDY}" --quiet -p "${BUILD_DIR}" ${analysed})
