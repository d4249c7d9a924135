# SPDX-License-Identifier: BSD-2-Clause
# The configuration directory "/" gives /userdb and the other files in it, not //userdb,
# in the tool, tolvane.pc and the CMake package alike.

include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")

set(dir "${WORK_DIR}/build")
configure_and_build("${dir}" -DCMAKE_INSTALL_PREFIX=/pkg/tv -DTOLVANE_CONFDIR=/)
check_answers("${dir}/src/tolvane-config" LIBDIR /pkg/tv/lib/palvern-tolvane CONFDIR ""
  LDAPRC "" USER palvern GROUP palvern SBINDIR /pkg/tv/sbin ACCOUNTS account NOUSER nouser
  UID 1042 GID 2042)
file(STRINGS "${dir}/package/tolvane.pc" pc REGEX "^(confdir|userdb|authpgsqlrc)=")
expect("tolvane.pc" "${pc}" "confdir=\${runtime_root}/;userdb=\${runtime_root}/userdb;\
authpgsqlrc=\${runtime_root}/authpgsqlrc")
file(STRINGS "${dir}/package/TolvaneValues.data" package REGEX "^(confdir|userdb)=")
expect("the CMake package" "${package}" "confdir=/;userdb=/userdb")

finish_test()
