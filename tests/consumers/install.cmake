# SPDX-License-Identifier: BSD-2-Clause
# Builds and installs the project into a prefix of the test's own, puts a stand-in library
# into the library directory it reports, and writes down what the installed tool answers:
# the values every consumer must find through tolvane.pc or the CMake package.

include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")

if(INSTALL STREQUAL "defaults")
  set(settings "-DCMAKE_INSTALL_PREFIX=${prefix}")
  set(confdir "${prefix}/etc/tolvane")
  set(accounts account)
elseif(INSTALL MATCHES "^(custom|unicode)$")
  # A set of accepted values from the table, every one of which each reader must give
  # back exactly; the tool is checked against the table itself.
  include("${CMAKE_CURRENT_LIST_DIR}/../settings/values.cmake")
  include("${SOURCE_DIR}/cmake/literal.cmake")
  set(cache_script "")
  set(settings "-DCMAKE_INSTALL_PREFIX=${prefix}" -DCMAKE_COMPILE_WARNING_AS_ERROR=ON)
  set(reported_TOLVANE_LIBDIR "${prefix}/lib/palvern-tolvane")
  set(reported_TOLVANE_CONFDIR "${prefix}/etc/tolvane")
  set(reported_TOLVANE_AUTHLDAPRC "")
  set(reported_TOLVANE_SBINDIR "${prefix}/sbin")
  foreach(entry IN LISTS accepted_${INSTALL})
    string(REPLACE "@PREFIX@" "${prefix}" entry "${entry}")
    # Only after the entry is out of its list: see values.cmake.
    string(REPLACE "{close}" "]" entry "${entry}")
    string(FIND "${entry}" "=" equals)
    string(SUBSTRING "${entry}" 0 ${equals} name)
    math(EXPR equals "${equals} + 1")
    string(SUBSTRING "${entry}" ${equals} -1 given)
    set(reported "${given}")
    string(FIND "${given}" "|" bar)
    if(NOT bar EQUAL -1)
      string(SUBSTRING "${given}" 0 ${bar} given)
      math(EXPR bar "${bar} + 1")
      string(SUBSTRING "${reported}" ${bar} -1 reported)
    endif()
    if(name STREQUAL "compiler")
      set(compiler "${given}")
    else()
      # In a cache script, not as -D words: a "]" of a value's own would end a bracket
      # that a CMake list of the words takes as grouping.
      tolvane_cmake_literal(literal "${given}")
      string(APPEND cache_script "set(${name} ${literal} CACHE STRING \"\")\n")
      set(reported_${name} "${reported}")
    endif()
  endforeach()
  file(WRITE "${WORK_DIR}/settings.cmake" "${cache_script}")
  list(APPEND settings -C "${WORK_DIR}/settings.cmake")
  set(confdir "${reported_TOLVANE_CONFDIR}")
  if(reported_TOLVANE_MAILUSER STREQUAL "palvern")
    set(accounts account)
    set(ids NOUSER nouser UID 1042 GID 2042)
  else()
    set(accounts ${INSTALL})
    set(ids NOUSER ${INSTALL}_nouser UID 7101 GID 7102)
  endif()
  # Built with the set's own compiler, and with the other one too, warnings as errors.
  find_program(CLANGXX clang++ REQUIRED)
  find_program(GXX g++ REQUIRED)
  if(compiler STREQUAL "clang++")
    set(CXX "${CLANGXX}")
    set(other "${GXX}")
  else()
    set(other "${CLANGXX}")
  endif()
  file(REMOVE_RECURSE "${install_dir}")
  configure_and_build("${install_dir}/other" ${settings} "-DCMAKE_CXX_COMPILER=${other}")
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

if(NOT INSTALL MATCHES "^(custom|unicode)$")
  file(REMOVE_RECURSE "${install_dir}")
endif()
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

if(INSTALL MATCHES "^(custom|unicode)$")
  check_answers("${tool}" LIBDIR "${reported_TOLVANE_LIBDIR}" CONFDIR "${confdir}"
    LDAPRC "${reported_TOLVANE_AUTHLDAPRC}" USER "${reported_TOLVANE_MAILUSER}"
    GROUP "${reported_TOLVANE_MAILGROUP}" SBINDIR "${reported_TOLVANE_SBINDIR}"
    ACCOUNTS ${accounts} ${ids})
  set(MANUAL_PREFIX "${prefix}")
  check_manual("${prefix}/share/man/man1/tolvane-config.1" "${reported_TOLVANE_LIBDIR}"
    "${confdir}/userdb" "${reported_TOLVANE_AUTHLDAPRC}" "${reported_TOLVANE_MAILUSER}"
    "${reported_TOLVANE_MAILGROUP}" "${reported_TOLVANE_SBINDIR}")
  check_manual_report("${prefix}/share/man/man1/tolvane-config.1" "${tool}" ${accounts})
  if(tool_failed)
    message(FATAL_ERROR "the ${INSTALL} install does not answer what it was configured with")
  endif()
endif()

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
  report_text(report CONFDIR "${conf}" UID 1042 GID 2042 SBINDIR "${prefix}/sbin")
  expect_file_text("the moved tool's answers" "${answers}" "0.73.2
-L${lib} -Wl,-rpath -Wl,${lib}
${report}")
  # The build-machine tool of the moved tree finds its values in it, on the root /.
  file(GLOB arch_tools "${prefix}/bin/*-tolvane-config")
  foreach(arch_tool IN LISTS arch_tools)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E env --unset=PKG_CONFIG_SYSROOT_DIR
                            "${arch_tool}" --version --ldflags
                    OUTPUT_VARIABLE arch_out ERROR_VARIABLE arch_err RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0 OR NOT arch_out STREQUAL "0.73.2\n-L${lib} -Wl,-rpath -Wl,${lib}\n")
      fail("the moved ${arch_tool} answers (${rc}):\n${arch_out}${arch_err}")
    endif()
  endforeach()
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

run_tool("${tool}" noaccount --version)
string(STRIP "${out}" version)
run_tool("${tool}" noaccount --ldflags)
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
file(WRITE "${expected_report}" "${out}")
file(WRITE "${accounts_file}" "${accounts}")
write_values("${expected_values}" VERSION "${version}" LIBDIR "${libdir}"
             CONFDIR "${confdir}" CONFIG_TOOL "${tool}" REPORT "${out}")

file(MAKE_DIRECTORY "${libdir}")
run_checked("building libtvprobe.so" "${CXX}" -shared -fPIC -o "${libdir}/libtvprobe.so"
            "${PROBE_DIR}/probe_lib.cpp")
