# SPDX-License-Identifier: BSD-2-Clause
# What the distcheck (cmake/distcheck.cmake) refuses, and where it works, shown on the
# tarball of a small project of its own rather than a whole build of this one: the project
# has a test, installs a file deep below its prefix, has an uninstall target and makes
# itself again with this project's dist.cmake. The distcheck's folder holds glob
# characters and a blank. Its tarball passes; as root, also without CAP_SYS_ADMIN, which
# a default container lacks (and refused without CAP_SETPCAP too, which it would need to
# drop the capabilities that override file modes). Refused, each naming the cause: a
# .sha256 of other bytes, a tarball with more than its one top folder, a tarball whose
# remade bytes differ, and an uninstall that leaves a file deep in the stage.
include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")

# The small project, its uninstall leaving left.txt where it installs one.
function(make_fixture dir extra_install)
  file(WRITE "${dir}/CMakeLists.txt" "cmake_minimum_required(VERSION 3.25)
project(fixture VERSION 1 LANGUAGES NONE)
include(CTest)
add_test(NAME fixture_runs COMMAND \"\${CMAKE_COMMAND}\" -E true)
install(FILES data.txt ${extra_install} DESTINATION share/fixture/deep/er)
add_custom_target(uninstall COMMAND \"\${CMAKE_COMMAND}\"
  \"-DMANIFEST=\${PROJECT_BINARY_DIR}/install_manifest.txt\"
  -P \"\${PROJECT_SOURCE_DIR}/uninstall.cmake\" VERBATIM)
add_custom_target(dist COMMAND \"\${CMAKE_COMMAND}\" \"-DSOURCE_DIR=\${PROJECT_SOURCE_DIR}\"
  \"-DOUT_DIR=\${PROJECT_BINARY_DIR}\" -DNAME=fixture -DVERSION=1
  -P \"\${PROJECT_SOURCE_DIR}/dist.cmake\" VERBATIM)
")
  file(WRITE "${dir}/uninstall.cmake" [=[
file(STRINGS "${MANIFEST}" files)
list(FILTER files EXCLUDE REGEX "/left\\.txt$")
foreach(file IN LISTS files)
  file(REMOVE "$ENV{DESTDIR}${file}")
endforeach()
]=])
  file(WRITE "${dir}/data.txt" "data\n")
  file(WRITE "${dir}/left.txt" "left\n")
  file(COPY_FILE "${SOURCE_DIR}/cmake/dist.cmake" "${dir}/dist.cmake")
  # Its tarball, at a fixed time.
  run_checked("the fixture's tarball" "${CMAKE_COMMAND}" -E env SOURCE_DATE_EPOCH=1798000000
              "${CMAKE_COMMAND}" "-DSOURCE_DIR=${dir}" "-DOUT_DIR=${dir} out" -DNAME=fixture
              -DVERSION=1 -P "${SOURCE_DIR}/cmake/dist.cmake")
endfunction()

make_fixture("${WORK_DIR}/fixture" "")
make_fixture("${WORK_DIR}/fixture leaving a file" left.txt)
set(good "${WORK_DIR}/fixture out/fixture-1.tar.gz")
set(leaving "${WORK_DIR}/fixture leaving a file out/fixture-1.tar.gz")
set(check "${WORK_DIR}/check [w]*? it")

# A copy of the good tarball in a folder of its own, as HOW changes it: sets copied.
function(changed_copy how)
  set(dir "${WORK_DIR}/${how}")
  set(copied "${dir}/fixture-1.tar.gz" PARENT_SCOPE)
  file(MAKE_DIRECTORY "${dir}")
  file(COPY_FILE "${good}" "${dir}/fixture-1.tar.gz")
  file(COPY_FILE "${good}.sha256" "${dir}/fixture-1.tar.gz.sha256")
  if(how STREQUAL "other sha256")
    file(WRITE "${dir}/fixture-1.tar.gz.sha256"
         "0000000000000000000000000000000000000000000000000000000000000000  fixture-1.tar.gz\n")
    return()
  elseif(how STREQUAL "recompressed")
    # The same files, compressed otherwise.
    run_checked("recompressing" sh -ec "gzip -dc \"$1\" | gzip -1 -n > \"$1.new\"
mv \"$1.new\" \"$1\"" sh "${dir}/fixture-1.tar.gz")
  elseif(how STREQUAL "two tops")
    file(MAKE_DIRECTORY "${dir}/unpacked")
    run_checked("unpacking" tar -xzf "${dir}/fixture-1.tar.gz" -C "${dir}/unpacked")
    file(WRITE "${dir}/unpacked/stray" "")
    run_checked("packing" tar -czf "${dir}/fixture-1.tar.gz" -C "${dir}/unpacked"
                fixture-1 stray)
  endif()
  file(SHA256 "${dir}/fixture-1.tar.gz" sum)
  file(WRITE "${dir}/fixture-1.tar.gz.sha256" "${sum}  fixture-1.tar.gz\n")
endfunction()

# Runs the distcheck on TARBALL, as the command ARGN starts it (none for a plain run);
# EXPECT is "passes" or a pattern of its refusal.
function(distcheck_row what tarball expect)
  execute_process(
    COMMAND ${ARGN} "${CMAKE_COMMAND}" -E env --unset=TOLVANE_DISTCHECK_TESTS
            "${CMAKE_COMMAND}" "-DTARBALL=${tarball}" "-DWORK=${check}" "-DGENERATOR=${GENERATOR}"
            -P "${SOURCE_DIR}/cmake/distcheck.cmake"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  string(REGEX REPLACE "[ \n]+" " " out "${out}")
  set(row_out "${out}" PARENT_SCOPE)
  if(expect STREQUAL "passes")
    if(NOT rc EQUAL 0 OR NOT out MATCHES "fixture-1\\.tar\\.gz builds, passes the suite")
      fail("the distcheck of ${what} failed (${rc}):\n${out}")
    endif()
  elseif(rc EQUAL 0 OR NOT out MATCHES "${expect}")
    fail("the distcheck of ${what} was not refused as '${expect}' (${rc}):\n${out}")
  endif()
endfunction()

distcheck_row("the fixture" "${good}" passes)
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
if(uid STREQUAL "0")
  # Root takes the mount namespace where the machine allows one.
  execute_process(COMMAND unshare --mount --propagation private true RESULT_VARIABLE rc
                  OUTPUT_QUIET ERROR_QUIET)
  if(rc EQUAL 0 AND NOT row_out MATCHES "read-only in a mount namespace")
    fail("the distcheck as root did not use the mount namespace it could have:\n${row_out}")
  endif()
  distcheck_row("the fixture as root without CAP_SYS_ADMIN" "${good}" passes
                setpriv --bounding-set=-sys_admin)
  if(NOT row_out MATCHES "read-only by its modes, for root without CAP_DAC_OVERRIDE")
    fail("the distcheck as root without CAP_SYS_ADMIN did not say how it made the tree "
         "read-only:\n${row_out}")
  endif()
  # Nor able to drop capabilities: refused before anything is built.
  distcheck_row("the fixture as root without CAP_SYS_ADMIN and CAP_SETPCAP" "${good}"
                "as root it needs either a mount namespace .* this machine allows neither"
                setpriv --bounding-set=-sys_admin,-setpcap)
else()
  message(STATUS "not root: the run without CAP_SYS_ADMIN is root's")
endif()
changed_copy("other sha256")
distcheck_row("a tarball whose .sha256 is of other bytes" "${copied}"
              "fixture-1\\.tar\\.gz\\.sha256 does not hold '[0-9a-f]+ fixture-1\\.tar\\.gz'")
changed_copy("two tops")
distcheck_row("a tarball with a second top entry" "${copied}"
              "holds 'fixture-1;stray' at the top, not fixture-1/ alone")
changed_copy("recompressed")
distcheck_row("a tarball that is not what its files make" "${copied}"
              "fixture-1\\.tar\\.gz made again from the unpacked tree differs")
distcheck_row("a fixture whose uninstall leaves a file" "${leaving}"
              "files left after the uninstall: .*/check \\[w\\]\\*\\? it/stage/usr/local/share/\
fixture/deep/er/left\\.txt")
finish_test()
