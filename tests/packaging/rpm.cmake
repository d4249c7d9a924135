# SPDX-License-Identifier: BSD-2-Clause
# packaging/rpm/tolvane-config.spec built from the release tarball as the release
# publishes it, after sha256sum -c, with Debian's rpmbuild -ba as an ordinary user, its
# %prep checking the tarball's signature with the release key and its check section
# running the suite, and rpmlint on the recipe and both packages with the recipe's own
# rpmlintrc, which must report nothing but what a distribution's build system sets after
# rpmbuild: the packages' signature and their Packager tag. Debian's rpm has no database of the build dependencies (--nodeps), no
# CMake macros and a bash-only brp-compress: rpm.macros supplies the plainest stand-ins,
# and rpmlint.toml what the distributions' rpmlint settings add. The package must hold
# PACKAGING.md's installed files below %{_libdir} (/usr/lib64 with Debian's rpm, as on
# Fedora and openSUSE), the licence, and the build-id link that rpm adds.
include("${CMAKE_CURRENT_LIST_DIR}/package.cmake")

require_program(RPMBUILD rpmbuild rpm)
require_program(RPM rpm rpm)
require_program(RPMLINT rpmlint rpmlint)

set(top "${WORK_DIR}/rpmbuild")
take_tarball("${top}/SOURCES")
set(recipe "${published}/rpm")
file(COPY "${recipe}/tolvane-config-release-key.asc" DESTINATION "${top}/SOURCES")
# rpmbuild -ba takes the recipe from any folder; a copy of its own beside the sources.
file(COPY "${recipe}/tolvane-config.spec" DESTINATION "${top}/recipe")
file(MAKE_DIRECTORY "${WORK_DIR}/home" "${WORK_DIR}/tmp")

ordinary_user(user)
# %gpgverify's gpg keeps its files in a GNUPGHOME of the test's, never the caller's.
file(MAKE_DIRECTORY "${WORK_DIR}/home/.gnupg")
file(CHMOD "${WORK_DIR}/home/.gnupg" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(env "HOME=${WORK_DIR}/home" "TMPDIR=${WORK_DIR}/tmp" "XDG_CONFIG_HOME=${WORK_DIR}/home"
    "GNUPGHOME=${WORK_DIR}/home/.gnupg" "TOLVANE_TEST_ONLY=${package_check_only}")
# The flags are the distribution's (%optflags); Debian's rpm leaves the caller's in place.
foreach(variable IN ITEMS CFLAGS CXXFLAGS CPPFLAGS LDFLAGS MAKEFLAGS)
  list(APPEND env "--unset=${variable}")
endforeach()
# PACKAGING.md gives this rpmbuild line, with the macros below the unpacked tarball.
doc_fragment(commands "${PACKAGING}" recipe commands)
string(FIND "${commands}" "\nrpmbuild -ba --nodeps --load tolvane-config-0.73.2/tests/packaging/rpm.macros --define \"_topdir $PWD/rpmbuild\" --define \"_tmppath $PWD/rpmbuild/tmp\" tolvane-config.spec\n" at)
if(at EQUAL -1)
  fail("PACKAGING.md does not give the rpmbuild line that this test runs:\n${commands}")
endif()
string(TIMESTAMP start "%s")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env ${env} ${user}
          "${RPMBUILD}" -ba --nodeps --load "${CMAKE_CURRENT_LIST_DIR}/rpm.macros"
          --define "_topdir ${top}" --define "_tmppath ${WORK_DIR}/tmp"
          "${top}/recipe/tolvane-config.spec"
  RESULT_VARIABLE rc OUTPUT_VARIABLE log ERROR_VARIABLE log)
string(TIMESTAMP end "%s")
math(EXPR took "${end} - ${start}")
file(WRITE "${WORK_DIR}/rpmbuild.log" "${log}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "rpmbuild -ba failed (${rc}):\n${log}")
endif()
if(NOT log MATCHES "gpgv: Good signature")
  fail("rpmbuild -ba did not check the tarball's signature:\n${log}")
endif()
suite_summary(summary "${log}")
message(STATUS "rpmbuild -ba: ${took} s; check: ${summary}")

file(GLOB binary "${top}/RPMS/*/tolvane-config-${VERSION}-*.rpm")
file(GLOB source "${top}/SRPMS/tolvane-config-${VERSION}-*.src.rpm")
list(FILTER binary EXCLUDE REGEX "-debug(info|source)-")
list(LENGTH binary binaries)
list(LENGTH source sources)
if(NOT binaries EQUAL 1 OR NOT sources EQUAL 1)
  message(FATAL_ERROR "rpmbuild -ba made ${binaries} binary and ${sources} source "
                      "packages of tolvane-config: ${binary} ${source}")
endif()

execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env ${env}
          "${RPMLINT}" -c "${CMAKE_CURRENT_LIST_DIR}/rpmlint.toml"
          -r "${recipe}/tolvane-config.rpmlintrc" "${top}/recipe/tolvane-config.spec"
          ${source} ${binary}
  RESULT_VARIABLE rc OUTPUT_VARIABLE lint ERROR_VARIABLE lint)
# Each finding is a line "<file or package>: <E or W>: <name> ...". Besides the two that a
# distribution's build system answers, two warnings are Debian's alone: its rpm does not
# strip the tool where Fedora's find-debuginfo does, and rpmlint 2.4 takes a manual's
# section for its name, so it finds no manual for any program (the tool, the
# build-machine tool and its triplet name).
string(REGEX MATCHALL "[^\n]*: [EW]: [^\n]*" findings "${lint}")
set(others "${findings}")
list(FILTER others EXCLUDE REGEX ": E: no-signature$|: E: no-packager-tag$")
list(FILTER others EXCLUDE REGEX "^tolvane-config\\.[a-z0-9_]+: W: (unstripped-binary-or-object /usr/bin/tolvane-config(-arch)?|no-manual-page-for-binary ([a-z0-9_]+-linux-gnu-)?tolvane-config(-arch)?)$")
string(REGEX MATCHALL ": E: no-signature" signature "${findings}")
string(REGEX MATCHALL ": E: no-packager-tag" packager "${findings}")
list(LENGTH signature signature)
list(LENGTH packager packager)
if(NOT others STREQUAL "" OR NOT signature EQUAL 2 OR NOT packager EQUAL 2)
  fail("rpmlint reports more than the two packages' missing signature and Packager tag "
       "(${rc}):\n${lint}")
else()
  string(REGEX MATCH "[0-9]+ packages and [0-9]+ specfiles checked[^\n]*" counts "${lint}")
  message(STATUS "rpmlint: ${counts}\n${lint}")
endif()

execute_process(COMMAND "${RPM}" -qp --qf "[%{FILEMODES:perms} %{FILENAMES}\n]" ${binary}
                RESULT_VARIABLE rc OUTPUT_VARIABLE listing)
string(REGEX REPLACE "\n$" "" listing "${listing}")
string(REPLACE "\n" ";" listing "${listing}")
list(FILTER listing EXCLUDE REGEX "^d")
list(TRANSFORM listing REPLACE "^[^ ]+ /" "")
# rpmbuild links each program's build-id: tolvane-config's and tolvane-config-arch's.
set(build_ids "${listing}")
list(FILTER build_ids INCLUDE REGEX "^usr/lib/\\.build-id/[0-9a-f][0-9a-f]/[0-9a-f]+$")
list(LENGTH build_ids build_ids)
expect("the RPM package's build-id links" "${build_ids}" 2)
list(FILTER listing EXCLUDE REGEX "^usr/lib/\\.build-id/[0-9a-f][0-9a-f]/[0-9a-f]+$")
installed_files(expected LIBDIR lib64 MAN_SUFFIX .gz)
expect_package_files("the RPM package" "${listing}" EXPECTED ${expected}
  EXTRA "^usr/share/licenses/tolvane-config(-${VERSION})?/LICENSE$")
finish_test()
