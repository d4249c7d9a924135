# SPDX-License-Identifier: BSD-2-Clause
# Cross-builds the tool with the toolchain file and the default options, as a packager
# would, installs it into a sysroot of the test's own, and writes down what it answers
# there under qemu: the target's own values, which every route must give. A stand-in
# library, with a soname as real libraries have, goes into the reported library directory.

include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")

# The native build's settings, so that the end-to-end suites expect what this tool reports.
set(settings "")
foreach(setting IN ITEMS CMAKE_INSTALL_PREFIX TOLVANE_LIBDIR TOLVANE_CONFDIR
                         TOLVANE_AUTHLDAPRC TOLVANE_MAILUSER TOLVANE_MAILGROUP TOLVANE_SBINDIR)
  list(APPEND settings "-D${setting}=${${setting}}")
endforeach()
file(REMOVE_RECURSE "${ROOT}" "${tool_build}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${tool_build}" -G "${GENERATOR}"
          --toolchain "${TOOLCHAIN}" -DCMAKE_COMPILE_WARNING_AS_ERROR=ON ${settings}
  RESULT_VARIABLE rc OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cross configure with the default options failed:\n${log}")
endif()
string(REGEX MATCHALL "[^\n]*tests are not configured[^\n]*" said "${log}")
list(LENGTH said lines)
expect("the cross configure's word on the tests" "${lines}" "1")
run_checked("cross build" "${CMAKE_COMMAND}" --build "${tool_build}")
run_checked("installing into the sysroot" "${CMAKE_COMMAND}" -E env "DESTDIR=${sysroot}"
            "${CMAKE_COMMAND}" --install "${tool_build}")

# The target's C library, where its loader looks, and its own account database.
execute_process(COMMAND "${cross_cxx}" -print-file-name=libc.so.6 OUTPUT_VARIABLE libc
                OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(libc_dir "${libc}" DIRECTORY)
file(GLOB runtime "${libc_dir}/*.so*")
file(COPY ${runtime} DESTINATION "${sysroot}/lib")
file(COPY "${FIXTURES}/target/passwd" "${FIXTURES}/target/group" DESTINATION "${sysroot}/etc")

set(tool "${sysroot}${CMAKE_INSTALL_PREFIX}/bin/tolvane-config")
run_target("${sysroot}" "${tool}" --version)
string(STRIP "${out}" version)
run_target("${sysroot}" "${tool}" --ldflags)
file(WRITE "${target_ldflags}" "${out}")
if(NOT out MATCHES "^-L([^ ]*) -Wl,-rpath -Wl,([^ ]*)\n$")
  message(FATAL_ERROR "unexpected --ldflags line from the target: ${out}${err}")
endif()
set(libdir "${CMAKE_MATCH_1}")
run_target("${sysroot}" "${tool}" --configfiles)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "--configfiles on the target failed: ${err}")
endif()
# The ids come from the sysroot's own /etc, not from the build machine.
if(NOT out MATCHES "\nmailuid=3101\nmailgid=3102\n")
  fail("--configfiles on the target does not read the target's accounts:\n${out}")
endif()
string(REGEX MATCH "(^|\n)userdb=([^\n]*)/userdb\n" line "${out}")
write_values("${target_values}" VERSION "${version}" LIBDIR "${libdir}"
             CONFDIR "${CMAKE_MATCH_2}" CONFIG_TOOL "${CMAKE_INSTALL_PREFIX}/bin/tolvane-config"
             REPORT "${out}")

file(MAKE_DIRECTORY "${sysroot}${libdir}")
run_checked("building the target's libtvprobe.so" "${cross_cxx}" -shared -fPIC
            -Wl,-soname,libtvprobe.so.1 -o "${sysroot}${libdir}/libtvprobe.so.1"
            "${PROBE_DIR}/probe_lib.cpp")
file(CREATE_LINK libtvprobe.so.1 "${sysroot}${libdir}/libtvprobe.so" SYMBOLIC)
finish()
