# SPDX-License-Identifier: BSD-2-Clause
# Helpers for the test scripts that build the project and run what it installs. Include
# it from a script run with cmake -P; SOURCE_DIR, GENERATOR, CXX, NSS_WRAPPER and FIXTURES
# are the script's own variables, and WORK_DIR, where a script has it, a folder of its own.

cmake_minimum_required(VERSION 3.25)
# An option given with an empty value ("LDAPRC ''") is set to the empty value, which
# CMake 3.31 warns about unless told; the helpers read it the same either way.
if(POLICY CMP0174)
  cmake_policy(SET CMP0174 NEW)
endif()

# By job; environment first, which the others use, and which starts the script in its
# clean folder.
foreach(tolvane_lib_part IN ITEMS environment builds namespaces answers manual fragments copies gnupg)
  include("${CMAKE_CURRENT_LIST_DIR}/lib/${tolvane_lib_part}.cmake")
endforeach()
