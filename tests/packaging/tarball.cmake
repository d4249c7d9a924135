# SPDX-License-Identifier: BSD-2-Clause
# The release tarball that the package builds start from, tolvane-config-VERSION.tar.gz
# with its sha256sum line in tolvane-config-VERSION.tar.gz.sha256 beside it, made once in
# this test's folder for them all (the fixture package_tarball). The build's dist target
# makes it where the build has one (HAVE_DIST); until then a stand-in of the same name and
# layout is made here: git archive of the commit checked out, or, in a copy of the tree
# that is no git checkout, the tree's files but its build folder.
include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")

set(name "tolvane-config-${VERSION}")
set(tarball "${WORK_DIR}/${name}.tar.gz")

find_program(GIT git)
set(git_top "")
if(GIT)
  execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" rev-parse --show-toplevel
                  OUTPUT_VARIABLE git_top ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
# The checkout must be this tree itself, not one that a copy of it happens to lie in.
file(REAL_PATH "${SOURCE_DIR}" source_real)
if(NOT git_top STREQUAL "")
  file(REAL_PATH "${git_top}" git_top)
endif()

if(HAVE_DIST)
  run_checked("the dist target" "${CMAKE_COMMAND}" --build "${BUILD_DIR}" --target dist)
  file(COPY "${BUILD_DIR}/${name}.tar.gz" "${BUILD_DIR}/${name}.tar.gz.sha256"
       DESTINATION "${WORK_DIR}")
elseif(git_top STREQUAL source_real)
  run_checked("git archive" sh -c "git -C \"$1\" archive --format=tar --prefix=\"$2/\" HEAD \
| gzip -n >\"$3\"" sh "${SOURCE_DIR}" "${name}" "${tarball}")
else()
  file(MAKE_DIRECTORY "${WORK_DIR}/tree/${name}")
  run_checked("copying the tree" sh -c "cd \"$1\" && tar --exclude=./build --exclude=./.git \
-cf - . | tar -C \"$2\" -xf -" sh "${SOURCE_DIR}" "${WORK_DIR}/tree/${name}")
  run_checked("packing the tree" sh -c "tar -C \"$1\" -cf - \"$2\" | gzip -n >\"$3\""
              sh "${WORK_DIR}/tree" "${name}" "${tarball}")
  file(REMOVE_RECURSE "${WORK_DIR}/tree")
endif()
file(SHA256 "${tarball}" sum)
if(NOT HAVE_DIST)
  file(WRITE "${tarball}.sha256" "${sum}  ${name}.tar.gz\n")
endif()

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
