# SPDX-License-Identifier: BSD-2-Clause
# Fails on any shellcheck finding in the project's shell scripts.
include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")
require_tool(SHELLCHECK shellcheck)
file(GLOB_RECURSE scripts RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.sh")
list(FILTER scripts EXCLUDE REGEX "^build/")
lint("shellcheck" "${SHELLCHECK}" .ci/run ${scripts})
