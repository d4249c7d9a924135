# SPDX-License-Identifier: BSD-2-Clause
# packaging/arch/PKGBUILD built from the release tarball with Debian's makepkg, as an
# ordinary user, its check() running the suite, as the release publishes it (the
# tarball's sum in sha256sums, the release key in validpgpkeys), with that key in the
# builder's keyring so that makepkg checks the tarball's signature, and Arch's compiler
# flags and options
# (devtools' makepkg.conf, as tests/packaging/flags.sh has them) in place of Debian's
# makepkg.conf, which has none. There is no pacman database here, so makepkg checks no
# dependencies (--nodeps). The package must hold PACKAGING.md's installed files and the
# licence; on Debian, GNUInstallDirs gives it the libraries' folder lib/<triplet>, where on
# Arch it gives lib.
include("${CMAKE_CURRENT_LIST_DIR}/package.cmake")

require_program(MAKEPKG makepkg makepkg)
# makepkg stops without a pacman to ask, even with --nodeps, and unpacks with bsdtar.
require_program(PACMAN pacman pacman-package-manager)
require_program(BSDTAR bsdtar libarchive-tools)
require_program(GPG gpg gnupg)
require_program(GPGCONF gpgconf gnupg)

set(build "${WORK_DIR}/build")
take_tarball("${build}")
file(COPY "${published}/arch/PKGBUILD" DESTINATION "${build}")

cmake_host_system_information(RESULT jobs QUERY NUMBER_OF_LOGICAL_CORES)
file(READ /etc/makepkg.conf conf)
string(APPEND conf "
# Arch's, from devtools' makepkg.conf for x86_64.
CFLAGS=\"-march=x86-64 -mtune=generic -O2 -pipe -fno-plt -fexceptions \\
        -Wp,-D_FORTIFY_SOURCE=3 -Wformat -Werror=format-security \\
        -fstack-clash-protection -fcf-protection \\
        -fno-omit-frame-pointer -mno-omit-leaf-frame-pointer\"
CXXFLAGS=\"$CFLAGS -Wp,-D_GLIBCXX_ASSERTIONS\"
LDFLAGS=\"-Wl,-O1 -Wl,--sort-common -Wl,--as-needed -Wl,-z,relro -Wl,-z,now \\
         -Wl,-z,pack-relative-relocs\"
LTOFLAGS=\"-flto=auto\"
DEBUG_CFLAGS=\"-g\"
DEBUG_CXXFLAGS=\"$DEBUG_CFLAGS\"
OPTIONS=(strip docs !libtool !staticlibs emptydirs zipman purge debug lto)
# A packager's own choice.
MAKEFLAGS=\"-j${jobs}\"
")
file(WRITE "${WORK_DIR}/makepkg.conf" "${conf}")

file(MAKE_DIRECTORY "${WORK_DIR}/home" "${WORK_DIR}/tmp")
# The packager's keyring, holding the release key as PACKAGING.md has it imported: a
# short name beside the home, for gpg-agent's sockets, which makepkg's check starts.
set(keyring "${WORK_DIR}/g")
gnupg_home("${keyring}")
run_checked("importing the release key" "${CMAKE_COMMAND}" -E env
            "GNUPGHOME=${keyring}" "${GPG}" --batch --import
            "${published}/tolvane-config-release-key.asc")
ordinary_user(user)
# Everything in this test's folder; the flags are makepkg.conf's alone; check() gives
# ctest its job count itself, and runs the part that package_check_only names.
set(env "HOME=${WORK_DIR}/home" "GNUPGHOME=${keyring}" "TMPDIR=${WORK_DIR}/tmp"
    "TOLVANE_TEST_ONLY=${package_check_only}"
    "BUILDDIR=${build}" "PKGDEST=${build}" "SRCDEST=${build}" "SRCPKGDEST=${build}"
    "LOGDEST=${build}")
foreach(variable IN ITEMS CFLAGS CXXFLAGS CPPFLAGS LDFLAGS MAKEFLAGS PACKAGER
                         CTEST_PARALLEL_LEVEL)
  list(APPEND env "--unset=${variable}")
endforeach()
string(TIMESTAMP start "%s")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env ${env} ${user}
          "${MAKEPKG}" --config "${WORK_DIR}/makepkg.conf" --nodeps --nocolor --noconfirm
  WORKING_DIRECTORY "${build}" RESULT_VARIABLE rc OUTPUT_VARIABLE log ERROR_VARIABLE log)
string(TIMESTAMP end "%s")
# makepkg's check of the signature starts gpg-agent in the keyring; it is ended, whether
# the build passed or not, so that no process of the test outlives it.
execute_process(COMMAND "${CMAKE_COMMAND}" -E env ${env} ${user} "${GPGCONF}" --kill all
                OUTPUT_QUIET ERROR_QUIET)
math(EXPR took "${end} - ${start}")
file(WRITE "${WORK_DIR}/makepkg.log" "${log}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "makepkg failed (${rc}):\n${log}")
endif()
string(REGEX MATCHALL "${release}\\.tar\\.gz \\.\\.\\. Passed" checks "${log}")
list(LENGTH checks checks)
if(NOT checks EQUAL 2)
  fail("makepkg did not check the tarball against both its sum and its signature:\n${log}")
endif()
suite_summary(summary "${log}")
message(STATUS "makepkg: ${took} s; check(): ${summary}")

file(GLOB packages "${build}/tolvane-config-${VERSION}-*.pkg.tar*")
list(FILTER packages EXCLUDE REGEX "-debug-")
list(LENGTH packages count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "makepkg made ${count} packages of tolvane-config: ${packages}")
endif()
execute_process(COMMAND "${BSDTAR}" -tf ${packages} RESULT_VARIABLE rc OUTPUT_VARIABLE listing)
string(REGEX REPLACE "\n$" "" listing "${listing}")
string(REPLACE "\n" ";" listing "${listing}")
# Its folders and makepkg's own records (.PKGINFO, .BUILDINFO, .MTREE) are not files of
# the install.
list(FILTER listing EXCLUDE REGEX "/$|^\\.[A-Z]+$")
native_libdir(libdir)
installed_files(expected LIBDIR "${libdir}" MAN_SUFFIX .gz)
expect_package_files("the Arch package" "${listing}" EXPECTED ${expected}
                     EXTRA "^usr/share/licenses/tolvane-config/LICENSE$")
finish_test()
