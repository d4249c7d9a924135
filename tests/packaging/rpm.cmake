# SPDX-License-Identifier: BSD-2-Clause
# packaging/rpm/tolvane-config.spec built from the release tarball, after sha256sum -c,
# with Debian's rpmbuild -ba as an ordinary user, its check section running the suite,
# and rpmlint on the recipe and both packages with the recipe's own rpmlintrc, which must
# find no error. Debian's rpm has no database of the build dependencies (--nodeps), no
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
set(recipe "${SOURCE_DIR}/packaging/rpm")
# rpmbuild -ba takes the recipe from any folder; a copy of its own beside the sources.
file(COPY "${recipe}/tolvane-config.spec" DESTINATION "${top}/recipe")
file(MAKE_DIRECTORY "${WORK_DIR}/home" "${WORK_DIR}/tmp")

ordinary_user(user)
set(env "HOME=${WORK_DIR}/home" "TMPDIR=${WORK_DIR}/tmp" "XDG_CONFIG_HOME=${WORK_DIR}/home"
    "TOLVANE_TEST_ONLY=${package_check_only}")
# The flags are the distribution's (%optflags); Debian's rpm leaves the caller's in place.
foreach(variable IN ITEMS CFLAGS CXXFLAGS CPPFLAGS LDFLAGS MAKEFLAGS)
  list(APPEND env "--unset=${variable}")
endforeach()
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
if(NOT rc EQUAL 0 OR NOT lint MATCHES " 0 errors, ")
  fail("rpmlint found errors (${rc}):\n${lint}")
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
installed_files(expected LIBDIR lib64 MAN_SUFFIX .gz)
expect_package_files("the RPM package" "${listing}" EXPECTED ${expected}
  EXTRA "^usr/share/licenses/tolvane-config(-${VERSION})?/LICENSE$"
        "^usr/lib/\\.build-id/[0-9a-f][0-9a-f]/[0-9a-f]+$")
finish_test()
