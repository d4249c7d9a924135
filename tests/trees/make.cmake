# SPDX-License-Identifier: BSD-2-Clause
# Makes the shared build tree TREE as HOW says, with the -D settings SETTINGS, split by
# "|" (tests/trees/CMakeLists.txt has the table). Starts from nothing, so that a tree
# left by an earlier run of the same root is never read as this run's.
# The relocatable helpers include tests/lib.cmake.
include("${CMAKE_CURRENT_LIST_DIR}/../relocatable/common.cmake")

string(REPLACE "|" ";" settings "${SETTINGS}")
file(REMOVE_RECURSE "${TREE}")
if(HOW STREQUAL "relocatable")
  list(POP_FRONT settings prefix)
  string(REGEX REPLACE "^-DCMAKE_INSTALL_PREFIX=" "" prefix "${prefix}")
  install_relocatable("${TREE}" "${prefix}" ${settings})
elseif(HOW STREQUAL "placeholder")
  install_under_placeholder("${TREE}")
else()
  configure_and_build("${TREE}/build" ${settings})
endif()
if(HOW STREQUAL "staged")
  run_checked("cmake --install under umask 0002" sh -c "umask 0002 && exec \"$@\"" sh
    "${CMAKE_COMMAND}" -E env "DESTDIR=${TREE}/stage" "${CMAKE_COMMAND}" --install
    "${TREE}/build")
endif()
