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

# Copies the sources into DEST as a clone holds them: the files git would commit, ignored
# ones left out, as they are in the working tree; without git (an unpacked release, a
# copy), the whole tree but its build folders. The copy is writable even where the
# sources are read-only, as an unpacked release checked by an ordinary user may be.
function(copy_sources dest)
  find_program(GIT git)
  # Git itself says whether the sources are the top of a work tree: a worktree whose
  # clone has gone keeps a .git file that git cannot use, and is copied as without git.
  set(work_tree FALSE)
  if(GIT AND EXISTS "${SOURCE_DIR}/.git")
    execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" rev-parse --show-prefix
                    OUTPUT_VARIABLE prefix RESULT_VARIABLE rc ERROR_QUIET)
    if(rc EQUAL 0 AND prefix STREQUAL "\n")
      set(work_tree TRUE)
    endif()
  endif()
  if(work_tree)
    execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" ls-files --cached --others
                            --exclude-standard
                    OUTPUT_VARIABLE files RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "git ls-files failed in ${SOURCE_DIR}")
    endif()
    string(REPLACE "\n" ";" files "${files}")
    foreach(file IN LISTS files)
      if(EXISTS "${SOURCE_DIR}/${file}" AND NOT IS_DIRECTORY "${SOURCE_DIR}/${file}")
        get_filename_component(dir "${dest}/${file}" DIRECTORY)
        file(COPY "${SOURCE_DIR}/${file}" DESTINATION "${dir}")
      endif()
    endforeach()
  else()
    file(GLOB entries RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*" "${SOURCE_DIR}/.*")
    list(FILTER entries EXCLUDE REGEX "^(build|obj-.*|\\.git)$")
    foreach(entry IN LISTS entries)
      file(COPY "${SOURCE_DIR}/${entry}" DESTINATION "${dest}")
    endforeach()
  endif()
  run_checked("making the copy writable" chmod -R u+w "${dest}")
endfunction()
