# SPDX-License-Identifier: BSD-2-Clause
# The tool cross-built relocatable, installed with --prefix into the sysroot and copied
# within it, answers under qemu for where its file lies: qemu serves the target program's
# /proc/self/exe. The account comes from the sysroot's /etc, as for the fixed tool.

include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")

set(build "${work}/build")
file(REMOVE_RECURSE "${work}" "${sysroot}/relocatable")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${build}" -G "${GENERATOR}"
          --toolchain "${TOOLCHAIN}" -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
          -DTOLVANE_RELOCATABLE=ON -DCMAKE_INSTALL_PREFIX=/usr
  RESULT_VARIABLE rc OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "relocatable cross configure failed:\n${log}")
endif()
run_checked("relocatable cross build" "${CMAKE_COMMAND}" --build "${build}")
run_checked("installing with --prefix" "${CMAKE_COMMAND}" --install "${build}"
            --prefix "${sysroot}/relocatable/installed")
set(place "${sysroot}/relocatable/copied")
file(COPY "${sysroot}/relocatable/installed/" DESTINATION "${place}")
file(REMOVE_RECURSE "${sysroot}/relocatable/installed")

run_target("${sysroot}" "${place}/bin/tolvane-config" --ldflags --configfiles)
set(lib "${place}/lib/palvern-tolvane")
# The prefix /usr keeps the configuration in /etc, outside the prefix: that is reported
# as configured, and only the paths below the prefix follow the tree.
expect("the copied target tool under qemu" "${out}${err}|${status}" "\
-L${lib} -Wl,-rpath -Wl,${lib}
userdb=/etc/tolvane/userdb
authdaemonrc=/etc/tolvane/authdaemonrc
authldaprc=
authmysqlrc=/etc/tolvane/authmysqlrc
authpgsqlrc=/etc/tolvane/authpgsqlrc
mailuser=palvern
mailgroup=palvern
mailuid=3101
mailgid=3102
sbindir=${place}/sbin
|0")
finish()
