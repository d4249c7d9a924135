# SPDX-License-Identifier: BSD-2-Clause
# The release tarball that the package builds start from, tolvane-config-VERSION.tar.gz
# with its sha256sum line in tolvane-config-VERSION.tar.gz.sha256 beside it, made once in
# this test's folder for them all (the fixture package_tarball) by the dist target's own
# script, which writes there rather than into the build folder that the suite runs from.
include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")

set(name "tolvane-config-${VERSION}")
set(tarball "${WORK_DIR}/${name}.tar.gz")
run_checked("the dist script" "${CMAKE_COMMAND}" "-DSOURCE_DIR=${SOURCE_DIR}"
            "-DOUT_DIR=${WORK_DIR}" -DNAME=tolvane-config "-DVERSION=${VERSION}"
            -P "${SOURCE_DIR}/cmake/dist.cmake")
file(SHA256 "${tarball}" sum)

# What every package build relies on: the sum holds, and everything lies in one top folder
# named for the release, which is where each recipe looks for the sources.
execute_process(COMMAND sha256sum -c "${name}.tar.gz.sha256" WORKING_DIRECTORY "${WORK_DIR}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
expect("sha256sum -c ${name}.tar.gz.sha256" "${out}|${rc}" "${name}.tar.gz: OK\n|0")
execute_process(COMMAND tar -tzf "${tarball}" RESULT_VARIABLE rc OUTPUT_VARIABLE entries)
string(REGEX REPLACE "\n$" "" entries "${entries}")
string(REPLACE "\n" ";" entries "${entries}")
set(outside "${entries}")
list(FILTER outside EXCLUDE REGEX "^${name}/")
list(LENGTH entries count)
if(NOT rc EQUAL 0 OR count LESS 2 OR NOT outside STREQUAL "")
  fail("${tarball} should hold the tree in ${name}/ alone (tar ${rc}, ${count} entries); "
       "outside it: ${outside}")
endif()
foreach(file IN ITEMS CMakeLists.txt LICENSE packaging/debian/rules)
  if(NOT "${name}/${file}" IN_LIST entries)
    fail("${tarball} has no ${name}/${file}")
  endif()
endforeach()
message(STATUS "${name}.tar.gz: ${count} entries, sha256 ${sum}")
finish_test()
