# SPDX-License-Identifier: BSD-2-Clause
# Fails on any C or C++ line that clang-format would change.
include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")
require_tool(CLANG_FORMAT clang-format-14 clang-format)
lint("clang-format" "${CLANG_FORMAT}" --dry-run --Werror ${c_sources})
