# SPDX-License-Identifier: BSD-2-Clause
# One row of the settings table (tests/settings/CMakeLists.txt): the shared tree TREE, or
# the default configuration's (DEFAULT_BUILD, the main tree, or DEFAULT_TREE), answers
# exactly the settings it was built with, LIBDIR, CONFDIR, LDAPRC, USER, GROUP and
# SBINDIR, with the ids UID and GID of the account in the fixture ACCOUNTS (NOUSER holds
# the group alone). Its manual page shows the values MANUAL ("|" between them), and with
# MANUAL_REPORT the page's report is the tool's. tolvane.pc and the CMake package carry
# the same configuration files: in "/" as /userdb, never //userdb.

include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")

if(DEFINED TREE)
  set(build "${TREE}/build")
elseif(DEFINED DEFAULT_TREE)
  set(build "${DEFAULT_TREE}/build")
else()
  set(build "${DEFAULT_BUILD}")
endif()
set(tool "${build}/src/tolvane-config")
check_answers("${tool}" LIBDIR "${LIBDIR}" CONFDIR "${CONFDIR}" LDAPRC "${LDAPRC}"
  USER "${USER}" GROUP "${GROUP}" SBINDIR "${SBINDIR}" ACCOUNTS "${ACCOUNTS}"
  NOUSER "${NOUSER}" UID "${UID}" GID "${GID}")
if(DEFINED MANUAL)
  string(REPLACE "|" ";" manual "${MANUAL}")
  check_manual("${build}/man/tolvane-config.1" ${manual})
endif()
if(MANUAL_REPORT)
  check_manual_report("${build}/man/tolvane-config.1" "${tool}" "${ACCOUNTS}")
endif()

# The configuration directory as the package files write it: "/" itself where the tool's
# files lie in the root.
set(confdir "${CONFDIR}")
if(confdir STREQUAL "")
  set(confdir /)
endif()
file(STRINGS "${build}/package/tolvane.pc" pc REGEX "^(confdir|userdb|authpgsqlrc)=")
expect("tolvane.pc" "${pc}" "confdir=\${runtime_root}${confdir};\
userdb=\${runtime_root}${CONFDIR}/userdb;authpgsqlrc=\${runtime_root}${CONFDIR}/authpgsqlrc")
file(STRINGS "${build}/package/TolvaneValues.data" package REGEX "^(confdir|userdb)=")
expect("the CMake package" "${package}" "confdir=${confdir};userdb=${CONFDIR}/userdb")

finish_test()
