# SPDX-License-Identifier: BSD-2-Clause
# What the tests that run from a copy of the sources (tests/lib/copies.cmake) copy: from
# a git worktree, the files git would commit, untracked ones included and ignored ones
# and git's own left out; from a worktree whose clone has gone, which git can no longer
# use, the whole tree but its build folder and its .git, as from a tree without git.
include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")

# Fails as WHAT when the copy of SOURCE_DIR does not hold EXPECTED (names, sorted).
function(check_copy what expected)
  string(MAKE_C_IDENTIFIER "${what}" name)
  set(copy "${WORK_DIR}/copy of ${name}")
  copy_sources("${copy}")
  file(GLOB_RECURSE held LIST_DIRECTORIES false RELATIVE "${copy}" "${copy}/*")
  list(SORT held)
  if(NOT held STREQUAL expected)
    list(JOIN held " " held)
    list(JOIN expected " " expected)
    fail("${what}: the copy holds '${held}', not '${expected}'")
  endif()
endfunction()

find_program(GIT git)
if(NOT GIT)
  message(STATUS "git is not installed: only a tree without git is copied")
endif()
set(clone "${WORK_DIR}/clone")
set(tree "${WORK_DIR}/tree")
file(MAKE_DIRECTORY "${clone}/sub")
file(WRITE "${clone}/CMakeLists.txt" "project(copied NONE)\n")
file(WRITE "${clone}/sub/a.txt" "a\n")
file(WRITE "${clone}/.gitignore" "ignored.txt\nbuild/\n")
set(SOURCE_DIR "${tree}")
if(GIT)
  foreach(step IN ITEMS "init -q" "add -A" "commit -q -m tree" "worktree add -q --detach ${tree}")
    separate_arguments(step UNIX_COMMAND "${step}")
    run_checked("git ${step}" "${GIT}" -C "${clone}" -c user.name=copies
                -c user.email=copies@localhost -c init.defaultBranch=main
                -c core.hooksPath=/dev/null -c commit.gpgSign=false ${step})
  endforeach()
else()
  file(COPY "${clone}/" DESTINATION "${tree}")
endif()
file(WRITE "${tree}/untracked.txt" "new\n")
file(WRITE "${tree}/ignored.txt" "ignored\n")
file(WRITE "${tree}/build/CMakeCache.txt" "")

set(whole ".gitignore;CMakeLists.txt;ignored.txt;sub/a.txt;untracked.txt")
if(GIT)
  check_copy("a git worktree" ".gitignore;CMakeLists.txt;sub/a.txt;untracked.txt")
  file(RENAME "${clone}" "${WORK_DIR}/clone gone")
  check_copy("a worktree whose clone has gone" "${whole}")
else()
  check_copy("a tree without git" "${whole}")
endif()
finish_test()
