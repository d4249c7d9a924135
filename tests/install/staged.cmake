# SPDX-License-Identifier: BSD-2-Clause
# A staged install holds the program, its manual page, tolvane.pc and the CMake
# package, and nothing else.

include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")

# The shared /pkg/tv tree, staged with DESTDIR by its fixture (tests/trees/).
set(stage "${TREE}/stage")
file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE "${stage}" "${stage}/*")
# The architecture's values and its link to the build machine's tool carry the
# architecture's triplet, whichever machine this runs on.
list(TRANSFORM installed REPLACE "^(.*/lib/)[^/]+(/tolvane-config/values)$" "\\1<triplet>\\2")
list(TRANSFORM installed REPLACE "^(.*/(bin|man1)/)[^/]+(-tolvane-config(\\.1)?)$" "\\1<triplet>\\3")
list(SORT installed)
expect("installed files" "${installed}" "pkg/tv/bin/<triplet>-tolvane-config;pkg/tv/bin/tolvane-config;pkg/tv/bin/tolvane-config-arch;\
pkg/tv/lib/<triplet>/tolvane-config/values;\
pkg/tv/lib/cmake/Tolvane/TolvaneConfig.cmake;pkg/tv/lib/cmake/Tolvane/TolvaneConfigVersion.cmake;pkg/tv/lib/cmake/Tolvane/TolvaneValueRule.cmake;\
pkg/tv/lib/cmake/Tolvane/TolvaneValues.data;\
pkg/tv/lib/pkgconfig/tolvane.pc;pkg/tv/share/man/man1/<triplet>-tolvane-config.1;\
pkg/tv/share/man/man1/tolvane-config-arch.1;pkg/tv/share/man/man1/tolvane-config.1")
check_answers("${stage}/pkg/tv/bin/tolvane-config" LIBDIR /pkg/tv/lib/palvern-tolvane
  CONFDIR /pkg/tv/etc/tolvane LDAPRC "" USER palvern GROUP palvern SBINDIR /pkg/tv/sbin
  ACCOUNTS account NOUSER nouser UID 1042 GID 2042)
check_manual("${stage}/pkg/tv/share/man/man1/tolvane-config.1"
  /pkg/tv/lib/palvern-tolvane /pkg/tv/etc/tolvane/authdaemonrc)

# CMake's own staging prefix, as a cross build uses it, installs like DESTDIR: the files
# lie under it and report the install prefix.
set(dir "${WORK_DIR}/staging-build")
configure_and_build("${dir}" -DCMAKE_INSTALL_PREFIX=/pkg/tv
                    "-DCMAKE_STAGING_PREFIX=${WORK_DIR}/staging")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${dir}" RESULT_VARIABLE rc
                OUTPUT_QUIET ERROR_VARIABLE err)
expect("cmake --install with CMAKE_STAGING_PREFIX" "${rc}|${err}" "0|")
check_answers("${WORK_DIR}/staging/bin/tolvane-config" LIBDIR /pkg/tv/lib/palvern-tolvane
  CONFDIR /pkg/tv/etc/tolvane LDAPRC "" USER palvern GROUP palvern SBINDIR /pkg/tv/sbin
  ACCOUNTS account NOUSER nouser UID 1042 GID 2042)

finish_test()
