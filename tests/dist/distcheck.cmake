# SPDX-License-Identifier: BSD-2-Clause
# The sources as they stand, made into a tarball, stand on their own: the distcheck
# (cmake/distcheck.cmake) unpacks it read-only with no git, builds it at a path with a
# blank, runs the whole suite as the release preset has it, installs and uninstalls it
# staged, and makes the same tarball again from the unpacked tree. The sources may be a
# clone with changes, so the tarball may be a snapshot; the distcheck target's refusal of
# snapshots is the reproducible test's.
include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")
run_checked("dist" "${CMAKE_COMMAND}" "-DSOURCE_DIR=${SOURCE_DIR}" "-DOUT_DIR=${WORK_DIR}/out"
            -DNAME=tolvane-config "-DVERSION=${VERSION}" -P "${SOURCE_DIR}/cmake/dist.cmake")
execute_process(
  COMMAND "${CMAKE_COMMAND}" "-DTARBALL=${WORK_DIR}/out/tolvane-config-${VERSION}.tar.gz"
          "-DWORK=${WORK_DIR}/check" "-DGENERATOR=${GENERATOR}" "-DCXX=${CXX}"
          -P "${SOURCE_DIR}/cmake/distcheck.cmake"
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  fail("the distcheck failed (${rc})")
endif()
finish_test()
