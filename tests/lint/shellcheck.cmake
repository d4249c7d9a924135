# SPDX-License-Identifier: BSD-2-Clause
# Fails on any shellcheck finding in the project's shell scripts.
include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")
require_tool(SHELLCHECK shellcheck)
file(GLOB_RECURSE scripts RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.sh")
list(FILTER scripts EXCLUDE REGEX "^build/")
# The hosted CI's script lives in a clone alone: a source tarball leaves it out.
if(EXISTS "${SOURCE_DIR}/.ci/run")
  list(PREPEND scripts .ci/run)
endif()
lint("shellcheck" "${SHELLCHECK}" ${scripts})
