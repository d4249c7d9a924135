# SPDX-License-Identifier: BSD-2-Clause
# A tool whose library directory is real, with a stand-in library in it.

include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")

build_link_tool("${link_tool_dir}" "${link_libdir}")

finish_test()
