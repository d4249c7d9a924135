# SPDX-License-Identifier: BSD-2-Clause
# Runs debian.sh, which builds the release tarball (its sum checked) with packaging/debian
# as a Debian package with its tests, again at a folder of another length to compare the
# bytes, and runs lintian, in this test's folder. The package must hold PACKAGING.md's
# installed files and Debian's copyright and changelog, and the debian/rules that the
# guide shows must be packaging/debian/rules.
include("${CMAKE_CURRENT_LIST_DIR}/package.cmake")

doc_fragment(shown "${PACKAGING}" recipe debian-rules)
file(READ "${SOURCE_DIR}/packaging/debian/rules" rules)
if(NOT shown STREQUAL rules)
  # Not worth the package build: it would build another rules than the guide shows.
  message(FATAL_ERROR "PACKAGING.md shows another debian/rules than packaging/debian/rules:\n"
                      "--- shown ---\n${shown}--- packaging/debian/rules ---\n${rules}")
endif()

take_tarball("${WORK_DIR}/source")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "TOLVANE_TEST_ONLY=${package_check_only}"
                        sh "${CMAKE_CURRENT_LIST_DIR}/debian.sh" "${WORK_DIR}/package"
                        "${tarball}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message(STATUS "${out}")
if(NOT rc EQUAL 0)
  fail("the Debian package build (${rc}):\n${err}")
endif()

file(GLOB debs "${WORK_DIR}/package/a/tolvane-config_*.deb")
list(LENGTH debs count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "the Debian package build made ${count} packages of tolvane-config: "
                      "${debs}")
endif()
execute_process(COMMAND sh -c "dpkg-deb --fsys-tarfile \"$1\" | tar -tf -" sh ${debs}
                RESULT_VARIABLE rc OUTPUT_VARIABLE listing)
string(REGEX REPLACE "\n$" "" listing "${listing}")
string(REPLACE "\n" ";" listing "${listing}")
list(FILTER listing EXCLUDE REGEX "/$")
list(TRANSFORM listing REPLACE "^\\./" "")
execute_process(COMMAND dpkg-architecture -qDEB_HOST_MULTIARCH OUTPUT_VARIABLE multiarch
                OUTPUT_STRIP_TRAILING_WHITESPACE)
installed_files(expected LIBDIR "lib/${multiarch}" MAN_SUFFIX .gz)
expect_package_files("the Debian package" "${listing}" EXPECTED ${expected}
  EXTRA "^usr/share/doc/tolvane-config/copyright$"
        "^usr/share/doc/tolvane-config/changelog\\.gz$")
finish_test()
