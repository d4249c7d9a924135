# SPDX-License-Identifier: BSD-2-Clause
# A tool a test can run where the build tree's own would answer for the wrong place.
# Included by tests/lib.cmake.

# Sets OUT to a path of the build tree's TOOL that a test can run. A relocatable tool
# (RELOCATABLE=ON, the script's variable) answers for the tree it lies in, which is the
# build folder below the clone, whose path may hold what the tool rightly refuses; it is
# copied into a tree laid out as an install in the script's WORK_DIR instead, its own
# folder BINDIR and its tolvane.pc at TREE_MARK (script variables too).
function(runnable_tool out)
  if(NOT RELOCATABLE)
    set(${out} "${TOOL}" PARENT_SCOPE)
    return()
  endif()
  set(tree "${WORK_DIR}/tree")
  file(COPY "${TOOL}" DESTINATION "${tree}/${BINDIR}")
  get_filename_component(name "${TOOL}" NAME)
  get_filename_component(mark_dir "${tree}${TREE_MARK}" DIRECTORY)
  file(MAKE_DIRECTORY "${mark_dir}")
  file(TOUCH "${tree}${TREE_MARK}")
  set(${out} "${tree}/${BINDIR}/${name}" PARENT_SCOPE)
endfunction()
