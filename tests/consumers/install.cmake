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
elseif(INSTALL STREQUAL "relocated")
  # Built under a long placeholder prefix, staged, then moved to the test's prefix as a
  # package manager moves it: the placeholder is rewritten inside every installed file.
  set(placeholder "${install_dir}/placeholder")
  string(LENGTH "${placeholder}" length)
  while(length LESS 240)
    string(APPEND placeholder "_placehold")
    string(LENGTH "${placeholder}" length)
  endwhile()
  set(settings "-DCMAKE_INSTALL_PREFIX=${placeholder}")
  set(confdir "${prefix}/etc/tolvane")
  set(accounts account)
else()
  message(FATAL_ERROR "unknown INSTALL '${INSTALL}'")
endif()

file(REMOVE_RECURSE "${install_dir}")
configure_and_build("${install_dir}/build" -DCMAKE_BUILD_TYPE=Release ${settings})
if(INSTALL STREQUAL "relocated")
  run_checked("staging the install" "${CMAKE_COMMAND}" -E env "DESTDIR=${install_dir}/stage"
              "${CMAKE_COMMAND}" --install "${install_dir}/build")
  file(COPY "${install_dir}/stage${placeholder}/" DESTINATION "${prefix}")
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  run_checked("moving the install" "${Python3_EXECUTABLE}"
              "${CMAKE_CURRENT_LIST_DIR}/relocate.py" "${placeholder}" "${prefix}" "${prefix}")
else()
  run_checked("cmake --install" "${CMAKE_COMMAND}" --install "${install_dir}/build")
endif()
set(tool "${prefix}/bin/tolvane-config")

if(INSTALL STREQUAL "relocated")
  # Every answer names the new prefix, byte for byte: no NUL, no piece of the placeholder
  # and no other string run on after a value that was shortened.
  set(answers "${install_dir}/answers.txt")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env "LD_PRELOAD=${NSS_WRAPPER}"
                          "NSS_WRAPPER_PASSWD=${FIXTURES}/${accounts}/passwd"
                          "NSS_WRAPPER_GROUP=${FIXTURES}/${accounts}/group"
                          "${tool}" --version --ldflags --configfiles
                  OUTPUT_FILE "${answers}" RESULT_VARIABLE rc)
  file(READ "${answers}" hex HEX)
  string(REGEX MATCH "^(..)*00" nul "${hex}")
  if(nul OR NOT rc EQUAL 0)
    message(FATAL_ERROR "the moved tool's answers hold a NUL byte (status ${rc}): ${hex}")
  endif()
  set(lib "${prefix}/lib/palvern-tolvane")
  set(conf "${prefix}/etc/tolvane")
  expect_file_text("the moved tool's answers" "${answers}" "0.73.2
-L${lib} -Wl,-rpath -Wl,${lib}
userdb=${conf}/userdb
authdaemonrc=${conf}/authdaemonrc
authldaprc=
authmysqlrc=${conf}/authmysqlrc
authpgsqlrc=${conf}/authpgsqlrc
mailuser=palvern
mailgroup=palvern
mailuid=1042
mailgid=2042
sbindir=${prefix}/sbin
")
  file(GLOB_RECURSE moved "${prefix}/*")
  foreach(file IN LISTS moved)
    file(STRINGS "${file}" left REGEX "placehold")
    if(left)
      fail("${file} still names the placeholder: ${left}")
    endif()
  endforeach()
  if(tool_failed)
    message(FATAL_ERROR "the moved install does not report where it is")
  endif()
endif()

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
