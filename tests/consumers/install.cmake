# SPDX-License-Identifier: BSD-2-Clause
# Builds and installs the project into a prefix of the test's own, puts a stand-in library
# into the library directory it reports, and writes down what the installed tool answers:
# the values every consumer must find through tolvane.pc or the CMake package.

include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")

if(INSTALL STREQUAL "defaults")
  set(settings "-DCMAKE_INSTALL_PREFIX=${prefix}")
  set(confdir "${prefix}/etc/tolvane")
  set(accounts account)
elseif(INSTALL STREQUAL "custom")
  # Every setting by hand, with the bytes that pkg-config and CMake read as syntax:
  # blanks, quotes, backslashes, "$", "#", "@name@" and "??/".
  set(confdir [[/srv/tv conf/$HOME #1/q"x\y'z@PC_LIBDIR@/a$]])
  set(settings "-DCMAKE_INSTALL_PREFIX=${prefix}"
    "-DTOLVANE_LIBDIR=${prefix}/opt/tv-lib@2=y~/tv+1"
    "-DTOLVANE_CONFDIR=${confdir}" [[-DTOLVANE_AUTHLDAPRC=/srv/ldap#2/auth\ldaprc]]
    -DTOLVANE_MAILUSER=tvmail -DTOLVANE_MAILGROUP=tvgroup
    [[-DTOLVANE_SBINDIR=/opt/what??/sbin$1/x\\y]])
  set(accounts variant)
else()
  message(FATAL_ERROR "unknown INSTALL '${INSTALL}'")
endif()

file(REMOVE_RECURSE "${install_dir}")
configure_and_build("${install_dir}/build" -DCMAKE_BUILD_TYPE=Release ${settings})
run_checked("cmake --install" "${CMAKE_COMMAND}" --install "${install_dir}/build")
set(tool "${prefix}/bin/tolvane-config")

run_tool("${tool}" system --version)
string(STRIP "${out}" version)
run_tool("${tool}" system --ldflags)
file(WRITE "${expected_ldflags}" "${out}")
if(NOT out MATCHES "^-L([^ ]*) -Wl,-rpath -Wl,([^ ]*)\n$" OR
   NOT CMAKE_MATCH_1 STREQUAL CMAKE_MATCH_2)
  message(FATAL_ERROR "unexpected --ldflags line: ${out}")
endif()
set(libdir "${CMAKE_MATCH_1}")
run_tool("${tool}" "${accounts}" --configfiles)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "--configfiles failed: ${err}")
endif()
set(report "\n${out}")
set(config_tool "${tool}")

set(expected "")
foreach(key IN LISTS value_keys)
  if(key MATCHES "^(version|libdir|confdir|config_tool)$")
    set(value "${${key}}")
  elseif(report MATCHES "\n${key}=([^\n]*)")
    set(value "${CMAKE_MATCH_1}")
  else()
    message(FATAL_ERROR "--configfiles has no line for ${key}:\n${out}")
  endif()
  string(APPEND expected "${key}=${value}\n")
endforeach()
file(WRITE "${expected_values}" "${expected}")

file(MAKE_DIRECTORY "${libdir}")
run_checked("building libtvprobe.so" "${CXX}" -shared -fPIC -o "${libdir}/libtvprobe.so"
            "${PROBE_DIR}/probe_lib.cpp")
