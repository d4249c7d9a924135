# SPDX-License-Identifier: BSD-2-Clause
# What the consumer tests share. Run each script with cmake -P and these variables:
#   INSTALL      which install to use: "defaults", "custom", "unicode" or "relocated"
#                (see install.cmake)
#   VARIANT      for some consumers, which way to read it
#   WORK_ROOT    the folder that holds every install; each consumer builds in its WORK_DIR
#   SOURCE_DIR, GENERATOR, CXX, NSS_WRAPPER, FIXTURES   as for tests/lib.cmake
#   PROBE_DIR    tests/probe: the stand-in library and the program that links it

include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")

set(install_dir "${WORK_ROOT}/${INSTALL}")
set(prefix "${install_dir}/prefix")
set(expected_values "${install_dir}/expected.txt")
set(expected_ldflags "${install_dir}/ldflags.txt")
set(expected_report "${install_dir}/report.txt")
set(accounts_file "${install_dir}/accounts.txt")
get_filename_component(consumer "${CMAKE_SCRIPT_MODE_FILE}" NAME_WE)
if(VARIANT)
  string(APPEND consumer "_${VARIANT}")
endif()
# The consumer's own folder: the install's folder is read by every consumer at once.
set(work "${WORK_DIR}")

set(pkg_config_env "PKG_CONFIG_PATH=${prefix}/lib/pkgconfig")

# Fails unless FILE, written by a consumer, holds exactly what the installed tool answers.
function(expect_values what file)
  file(READ "${expected_values}" expected)
  expect_file_text("${what}: values" "${file}" "${expected}")
  set(tool_failed "${tool_failed}" PARENT_SCOPE)
endfunction()

function(finish)
  if(tool_failed)
    message(FATAL_ERROR "${consumer} with the ${INSTALL} install failed")
  endif()
endfunction()

file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}")
