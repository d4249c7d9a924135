# SPDX-License-Identifier: BSD-2-Clause
# What the dist tests share: a git repository of the sources with one commit of a fixed
# author and time, which they clone as a releaser's clone would be, and the run of dist.

include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")
require_program(GIT git git)

# git as the tests run it: none of the user's or the machine's configuration, whose
# attributes or line-ending settings would make the suite's clones differ from a
# releaser's in ways this test does not choose.
set(git_env GIT_CONFIG_NOSYSTEM=1 GIT_CONFIG_GLOBAL=/dev/null "HOME=${WORK_DIR}"
    GIT_AUTHOR_NAME=Releaser GIT_AUTHOR_EMAIL=releaser@tolvane.invalid
    GIT_COMMITTER_NAME=Releaser GIT_COMMITTER_EMAIL=releaser@tolvane.invalid
    "GIT_AUTHOR_DATE=@1798000000 +0000" "GIT_COMMITTER_DATE=@1798000000 +0000")

# Runs git with ARGN in DIR; stops the script when it fails; sets git_out.
function(git_in dir)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env ${git_env} "${GIT}" -C "${dir}" ${ARGN}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "git ${ARGN} in ${dir} failed (${rc}):\n${err}")
  endif()
  set(git_out "${out}" PARENT_SCOPE)
endfunction()

# Makes ORIGIN a repository whose one commit holds the sources as they stand (a snapshot
# of SOURCE_DIR, which may be a clone with changes, a copy without git or an unpacked
# tarball), with a .gitignore as a clone has it; sets origin_commit.
function(make_origin origin)
  set(seed "${WORK_DIR}/seed")
  run_checked("a snapshot of the sources" "${CMAKE_COMMAND}" "-DSOURCE_DIR=${SOURCE_DIR}"
              "-DOUT_DIR=${seed}" -DNAME=tolvane-config -DVERSION=seed
              -P "${SOURCE_DIR}/cmake/dist.cmake")
  file(MAKE_DIRECTORY "${origin}")
  run_checked("unpacking the snapshot" tar -xzf "${seed}/tolvane-config-seed.tar.gz"
              --strip-components=1 -C "${origin}")
  file(REMOVE "${origin}/MANIFEST" "${origin}/.tarball-version")
  # A clone's .gitignore, which a tarball does not hold: the sources may be one.
  file(WRITE "${origin}/.gitignore" "build/\n")
  git_in("${origin}" init -q)
  git_in("${origin}" add -A)
  git_in("${origin}" commit -q -m "The sources under test")
  git_in("${origin}" rev-parse HEAD)
  string(STRIP "${git_out}" commit)
  set(origin_commit "${commit}" PARENT_SCOPE)
endfunction()
