# SPDX-License-Identifier: BSD-2-Clause
# The release that the package builds start from, made once in this test's folder for
# them all (the fixture package_tarball) as the release steps make one: the tarball
# tolvane-config-VERSION.tar.gz by the dist target's own script, which writes here rather
# than into the build folder that the suite runs from, with its sha256sum line in
# tolvane-config-VERSION.tar.gz.sha256 beside it, its signature .asc by a throwaway release
# key (release-key.asc), and the recipes that packaging/publish.sh fills in for it
# (recipes/).
include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")
require_program(GPG gpg gnupg)
require_program(GPGCONF gpgconf gnupg)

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

set(gnupghome "${WORK_DIR}/g")
gnupg_home("${gnupghome}")
gnupg_key(key "${gnupghome}" "Releaser <releaser@tolvane.invalid>")
gnupg_export("${gnupghome}" "${key}" "${WORK_DIR}/release-key.asc")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "GNUPGHOME=${gnupghome}" "${GPG}" --batch
                        --local-user "${key}!" --detach-sign --armor "${tarball}"
                RESULT_VARIABLE rc ERROR_VARIABLE err)
gnupg_end("${gnupghome}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "signing the tarball failed (${rc}):\n${err}")
endif()
run_checked("packaging/publish.sh" "${CMAKE_COMMAND}" -E env "GNUPGHOME=${gnupghome}"
            sh "${SOURCE_DIR}/packaging/publish.sh" "${WORK_DIR}" "${WORK_DIR}/release-key.asc")
finish_test()
