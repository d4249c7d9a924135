# SPDX-License-Identifier: BSD-2-Clause
# The sources as they stand, made into a tarball, stand on their own: the distcheck
# (cmake/distcheck.cmake) unpacks it read-only with no git, builds it at a path with a
# blank, runs a part of the suite as the release preset has it, installs and uninstalls it
# staged, and makes the same tarball again from the unpacked tree. The sources may be a
# clone with changes, so the tarball may be a snapshot; the distcheck target's refusal of
# snapshots is the reproducible test's.
#
# The part: the end-to-end suites, the files backend, the tool's links and hardening, and
# a staged install of a tree of the suite's own, all from the read-only tree. The whole
# suite runs from the release tarball in the Debian build daemon's root of the CI line
# (tests/releases/buildd.sh), which shows that the tarball holds what it needs; here it
# would only run again.
include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")
set(ENV{TOLVANE_DISTCHECK_TESTS}
    "^((Driver|Report|Output|HostileInput)\\.|files_|links_only_libc$|hardening_tool$|install_staged$)")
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
