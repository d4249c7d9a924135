# SPDX-License-Identifier: BSD-2-Clause
# Proves that a source tarball stands on its own: run with cmake -P and TARBALL (made by
# dist.cmake, its .sha256 beside it), WORK (a folder of its own, emptied first) and
# GENERATOR. It checks the checksum, unpacks the tarball into a folder it cannot write to,
# configures it as the release preset does in a folder whose path holds a blank, with no
# .git and no git on PATH, builds it, runs the suite, stages an install with DESTDIR,
# uninstalls it and finds no file left, and makes the tarball again from the unpacked
# tree, which must give the same bytes.
#
# RELEASE=ON refuses a snapshot, which is how the distcheck target guards a release.
# CXX, if given, is the compiler; JOBS the suite's parallel jobs (4 unless given); the
# environment's TOLVANE_DISTCHECK_TESTS, a ctest -R pattern, runs part of the suite (the
# test of the release steps does, since the distcheck test runs all of it).
#
# The unpacked tree is made read-only in a private mount namespace as root, whom file
# modes do not stop, and by its modes for anyone else. Root without the right to make a
# mount namespace (CAP_SYS_ADMIN, which a default container lacks) gets the modes too,
# and runs the rest without the capabilities that override them.

cmake_minimum_required(VERSION 3.25)

if(DEFINED INNER)
  # The part that runs with the tree read-only: this script again, below.
else()
  foreach(variable IN ITEMS TARBALL WORK GENERATOR)
    if(NOT DEFINED ${variable} OR "${${variable}}" STREQUAL "")
      message(FATAL_ERROR "distcheck.cmake needs -D${variable}")
    endif()
  endforeach()
endif()

set(source_parent "${WORK}/source")
set(build "${WORK}/build dir")
set(stage "${WORK}/stage")

# The nested build is a build of its own: a make that runs this target leaves its
# jobserver in MAKEFLAGS, which the inner make would find gone.
foreach(variable IN ITEMS MAKEFLAGS MAKELEVEL MFLAGS)
  unset(ENV{${variable}})
endforeach()

# Sets OUT to a glob pattern that matches the path PATH and nothing else: file(GLOB) reads
# [, ], *, ? (and a backslash before them) in any part of its pattern, folder names
# included, so that a build folder named "x [1]" would otherwise match nothing.
function(glob_literal path out)
  string(REGEX REPLACE "([][*?\\\\])" "[\\1]" path "${path}")
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

# Runs a step, its output kept in WORK/<log>.log and shown when it fails.
function(step what log)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_FILE "${WORK}/${log}.log"
                  ERROR_FILE "${WORK}/${log}.log")
  if(NOT rc EQUAL 0)
    file(READ "${WORK}/${log}.log" out)
    string(LENGTH "${out}" length)
    if(length GREATER 20000)
      math(EXPR from "${length} - 20000")
      string(SUBSTRING "${out}" ${from} -1 out)
      set(out "...\n${out}")
    endif()
    message(FATAL_ERROR "distcheck: ${what} failed (${rc}), ${WORK}/${log}.log:\n${out}")
  endif()
endfunction()

if(NOT DEFINED INNER)
  get_filename_component(name "${TARBALL}" NAME)
  if(NOT name MATCHES "^(.+)\\.tar\\.gz$")
    message(FATAL_ERROR "distcheck: ${TARBALL} is not a .tar.gz")
  endif()
  set(top "${CMAKE_MATCH_1}")
  # The checksum as `sha256sum -c` reads it: the tarball's name, two blanks, its hash.
  file(SHA256 "${TARBALL}" sum)
  file(READ "${TARBALL}.sha256" recorded)
  if(NOT recorded STREQUAL "${sum}  ${name}\n")
    message(FATAL_ERROR "distcheck: ${TARBALL}.sha256 does not hold '${sum}  ${name}': "
                        "${recorded}")
  endif()

  file(REMOVE_RECURSE "${WORK}")
  file(MAKE_DIRECTORY "${source_parent}" "${stage}")
  step("unpacking ${name}" unpack tar -xzf "${TARBALL}" -C "${source_parent}")
  glob_literal("${source_parent}" parent_glob)
  file(GLOB tops RELATIVE "${source_parent}" "${parent_glob}/*" "${parent_glob}/.*")
  if(NOT tops STREQUAL top)
    message(FATAL_ERROR "distcheck: ${name} holds '${tops}' at the top, not ${top}/ alone")
  endif()
  set(source "${source_parent}/${top}")
  if(EXISTS "${source}/.git")
    message(FATAL_ERROR "distcheck: ${name} holds a .git")
  endif()
  file(STRINGS "${source}/.tarball-version" provenance LIMIT_COUNT 2)
  list(GET provenance 1 provenance)
  if(RELEASE AND NOT provenance MATCHES "^commit [0-9a-f]+$")
    message(FATAL_ERROR "distcheck: ${name} is not a release (${provenance}); commit "
                        "every change and make it again")
  endif()

  # PATH with every program it finds but git, so that nothing in the build or the suite
  # can lean on git; and no git above the work folder either.
  set(bin "${WORK}/bin")
  file(MAKE_DIRECTORY "${bin}")
  # The shell makes the links: a CMake list cannot carry a name such as "[".
  file(WRITE "${WORK}/hide-git.sh" [=[
IFS=:
for dir in $PATH; do
  for program in "$dir"/*; do
    name=${program##*/}
    case $name in git | git-*) continue ;; esac
    if [ -f "$program" ] && [ -x "$program" ] && ! [ -e "$1/$name" ]; then
      ln -s "$program" "$1/$name"
    fi
  done
done
]=])
  step("hiding git" bin sh "${WORK}/hide-git.sh" "${bin}")

  # The rest runs again in this script with the tree read-only.
  set(inner "${CMAKE_COMMAND}" -DINNER=ON "-DWORK=${WORK}" "-DSOURCE=${source}"
            "-DTARBALL=${TARBALL}" "-DGENERATOR=${GENERATOR}" "-DCXX=${CXX}" "-DJOBS=${JOBS}"
            -P "${CMAKE_CURRENT_LIST_FILE}")
  set(env "PATH=${bin}" "GIT_CEILING_DIRECTORIES=${WORK}")
  execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(namespace FALSE)
  if(uid STREQUAL "0")
    execute_process(COMMAND unshare --mount --propagation private true RESULT_VARIABLE rc
                    OUTPUT_QUIET ERROR_QUIET)
    if(rc EQUAL 0)
      set(namespace TRUE)
      message(STATUS "distcheck: the unpacked tree is read-only in a mount namespace")
    else()
      # Modes bind root only without the capabilities that override them; dropped from
      # the bounding set, they are gone from every program the rest runs. setpriv leaves
      # the set as it is, and says nothing, where it may not change it (no CAP_SETPCAP):
      # whether a folder of mode 0555 stops it tells.
      set(probe "${WORK}/read-only probe")
      file(MAKE_DIRECTORY "${probe}")
      file(CHMOD "${probe}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_EXECUTE GROUP_READ
           GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
      execute_process(COMMAND setpriv --bounding-set=-dac_override,-dac_read_search,-fowner
                              sh -c "! touch \"$1/written\" 2>/dev/null" sh "${probe}"
                      RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
      file(REMOVE_RECURSE "${probe}")
      if(NOT rc EQUAL 0)
        message(FATAL_ERROR "distcheck: as root it needs either a mount namespace of its "
                            "own (unshare --mount, CAP_SYS_ADMIN) or setpriv able to drop "
                            "CAP_DAC_OVERRIDE (CAP_SETPCAP) to make ${source_parent} "
                            "read-only; this machine allows neither")
      endif()
      list(PREPEND inner setpriv --bounding-set=-dac_override,-dac_read_search,-fowner)
      message(STATUS "distcheck: no mount namespace allowed, so the unpacked tree is "
                     "read-only by its modes, for root without CAP_DAC_OVERRIDE")
    endif()
  endif()
  if(namespace)
    execute_process(
      COMMAND "${CMAKE_COMMAND}" -E env ${env} unshare --mount --propagation private
              sh -ec "mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\" && \
shift && exec \"$@\"" sh "${source_parent}" ${inner}
      RESULT_VARIABLE rc)
  else()
    step("making the tree read-only" readonly chmod -R a-w "${source_parent}")
    execute_process(COMMAND "${CMAKE_COMMAND}" -E env ${env} ${inner} RESULT_VARIABLE rc)
    # Writable again, so that the next run and the test root's removal can empty it.
    execute_process(COMMAND chmod -R u+w "${source_parent}")
  endif()
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "distcheck of ${name} failed")
  endif()
  message(STATUS "distcheck: ${name} builds, passes the suite, installs, uninstalls and "
                 "makes itself again")
  return()
endif()

# With the tree read-only.
execute_process(COMMAND touch "${SOURCE}/.distcheck-write" RESULT_VARIABLE rc
                OUTPUT_QUIET ERROR_QUIET)
if(rc EQUAL 0)
  message(FATAL_ERROR "distcheck: the unpacked tree ${SOURCE} could be written to")
endif()
find_program(found_git git NO_CACHE NO_DEFAULT_PATH PATHS ENV PATH)
if(found_git)
  message(FATAL_ERROR "distcheck: git is still on PATH (${found_git})")
endif()

set(compiler "")
if(NOT "${CXX}" STREQUAL "")
  set(compiler "-DCMAKE_CXX_COMPILER=${CXX}")
endif()
if("${JOBS}" STREQUAL "")
  set(JOBS 4)
endif()
# The release preset's settings: its binaryDir lies in the source tree, so they are given
# here instead, with the build folder outside it.
step("configuring" configure "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${build}" -G "${GENERATOR}"
     ${compiler} -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON -DTOLVANE_REQUIRE_TESTS=ON)
step("building" build "${CMAKE_COMMAND}" --build "${build}")
set(filter "")
if(NOT "$ENV{TOLVANE_DISTCHECK_TESTS}" STREQUAL "")
  set(filter -R "$ENV{TOLVANE_DISTCHECK_TESTS}")
endif()
step("the suite" test ctest --test-dir "${build}" --output-on-failure --no-tests=error
     -j "${JOBS}" ${filter})
step("the staged install" install "${CMAKE_COMMAND}" -E env "DESTDIR=${stage}"
     "${CMAKE_COMMAND}" --install "${build}")
glob_literal("${stage}" stage_glob)
file(GLOB_RECURSE installed LIST_DIRECTORIES false "${stage_glob}/*")
if(installed STREQUAL "")
  message(FATAL_ERROR "distcheck: the install staged no file in ${stage}")
endif()
step("the uninstall" uninstall "${CMAKE_COMMAND}" -E env "DESTDIR=${stage}"
     "${CMAKE_COMMAND}" --build "${build}" --target uninstall)
file(GLOB_RECURSE left LIST_DIRECTORIES false "${stage_glob}/*")
if(NOT left STREQUAL "")
  list(JOIN left "\n  " left)
  message(FATAL_ERROR "distcheck: files left after the uninstall:\n  ${left}")
endif()

# The tarball again, from the unpacked tree, and the checksum with it.
step("making the tarball again" dist "${CMAKE_COMMAND}" --build "${build}" --target dist)
get_filename_component(name "${TARBALL}" NAME)
file(SHA256 "${TARBALL}" expected)
file(SHA256 "${build}/${name}" actual)
if(NOT actual STREQUAL expected)
  message(FATAL_ERROR "distcheck: ${name} made again from the unpacked tree differs "
                      "(${actual}, not ${expected})")
endif()
file(READ "${TARBALL}.sha256" expected)
file(READ "${build}/${name}.sha256" actual)
if(NOT actual STREQUAL expected)
  message(FATAL_ERROR "distcheck: the remade ${name}.sha256 differs: ${actual}")
endif()
