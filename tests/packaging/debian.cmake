# SPDX-License-Identifier: BSD-2-Clause
# Runs debian.sh, which builds the release tarball (its sum checked) with the debian/
# folder the release publishes as Debian packages with their tests, again at a folder of
# another length to compare the bytes, and runs lintian, in this test's folder. The
# packages must hold PACKAGING.md's installed files and Debian's copyright and changelog, and the debian/rules that the
# guide shows must be packaging/debian/rules. Then debian_multiarch.sh builds the arm64
# packages and installs them beside these.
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
                        "${tarball}" "${published}/tolvane-config-${VERSION}-debian.tar.gz"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message(STATUS "${out}")
if(NOT rc EQUAL 0)
  fail("the Debian package build (${rc}):\n${err}")
endif()

# The programs in tolvane-config, each architecture's files in tolvane-dev: together
# PACKAGING.md's installed files.
set(listing "")
foreach(package IN ITEMS tolvane-config tolvane-dev)
  file(GLOB debs "${WORK_DIR}/package/a/${package}_*.deb")
  list(LENGTH debs count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "the Debian package build made ${count} packages of ${package}: "
                        "${debs}")
  endif()
  execute_process(COMMAND sh -c "dpkg-deb --fsys-tarfile \"$1\" | tar -tf -" sh ${debs}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE files)
  string(REGEX REPLACE "\n$" "" files "${files}")
  string(REPLACE "\n" ";" files "${files}")
  list(FILTER files EXCLUDE REGEX "/$")
  list(TRANSFORM files REPLACE "^\\./" "")
  list(APPEND listing ${files})
endforeach()
execute_process(COMMAND dpkg-architecture -qDEB_HOST_MULTIARCH OUTPUT_VARIABLE multiarch
                OUTPUT_STRIP_TRAILING_WHITESPACE)
installed_files(expected LIBDIR "lib/${multiarch}" MAN_SUFFIX .gz)
expect_package_files("the Debian packages" "${listing}" EXPECTED ${expected}
  EXTRA "^usr/share/doc/tolvane-config/copyright$"
        "^usr/share/doc/tolvane-config/changelog\\.Debian\\.gz$"
        "^usr/share/doc/tolvane-dev/copyright$"
        "^usr/share/doc/tolvane-dev/changelog\\.Debian\\.gz$")

# The same tarball cross-built for arm64, and its tolvane-dev installed beside the native
# one into one dpkg database of this test's own, in both orders.
find_program(QEMU_AARCH64 qemu-aarch64)
if(NOT QEMU_AARCH64)
  message(FATAL_ERROR "the Multi-Arch install needs Debian's qemu-user and g++-aarch64-linux-gnu")
endif()
execute_process(COMMAND sh "${CMAKE_CURRENT_LIST_DIR}/debian_multiarch.sh"
                        "${WORK_DIR}/multiarch" "${tarball}" "${WORK_DIR}/package/a"
                        "${FIXTURES}/target" "${QEMU_AARCH64}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message(STATUS "${out}")
if(NOT rc EQUAL 0)
  fail("the Multi-Arch packages (${rc}):\n${err}")
endif()
finish_test()
