# SPDX-License-Identifier: BSD-2-Clause


include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")

link_with_cmake_fragment("${link_tool_dir}" "${WORK_DIR}")

finish_test()
