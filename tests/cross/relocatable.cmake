# SPDX-License-Identifier: BSD-2-Clause
# The tool cross-built relocatable, installed with --prefix into the sysroot and copied
# within it, answers under qemu for where its file lies: qemu serves the target program's
# /proc/self/exe. The account comes from the sysroot's /etc, as for the fixed tool.

include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")

set(build "${work}/build")
file(REMOVE_RECURSE "${work}")
# A sysroot of this test's own, with the target's C library and accounts of the shared
# one: the consumers copy the shared sysroot whole while this runs, so nothing may be
# installed into it or removed from it once cross_build has made it.
set(shared_sysroot "${sysroot}")
set(sysroot "${work}/sysroot")
file(MAKE_DIRECTORY "${sysroot}")
file(COPY "${shared_sysroot}/lib" "${shared_sysroot}/etc" DESTINATION "${sysroot}")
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
# A relocatable tree keeps its configuration below its prefix, also for the prefix /usr,
# for which GNUInstallDirs would give the build machine's /etc: it follows the tree too.
report_text(report CONFDIR "${place}/etc/tolvane" UID 3101 GID 3102 SBINDIR "${place}/sbin")
expect("the copied target tool under qemu" "${out}${err}|${status}" "\
-L${lib} -Wl,-rpath -Wl,${lib}
${report}|0")
# pkg-config with the sysroot set answers for where the relocatable tree lies on the build
# machine, inside the sysroot, with the sysroot in front of no path a second time.
require_program(PKGCONF pkgconf pkgconf)
set(pc_env "${CMAKE_COMMAND}" -E env "PKG_CONFIG_SYSROOT_DIR=${sysroot}"
           "PKG_CONFIG_LIBDIR=${place}/lib/pkgconfig" --unset=PKG_CONFIG_PATH)
foreach(ask IN ITEMS --variable=libdir --variable=sbindir --libs)
  execute_process(COMMAND ${pc_env} "${PKGCONF}" ${ask} tolvane OUTPUT_VARIABLE answer
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  # Each word with its path in normal form: pkgconf spells them from ${pcfiledir}.
  separate_arguments(parts UNIX_COMMAND "${answer}")
  set(words "")
  foreach(part IN LISTS parts)
    string(REGEX MATCH "^(-L|-Wl,)?(.*)$" part "${part}")
    set(flag "${CMAKE_MATCH_1}")
    set(path "${CMAKE_MATCH_2}")
    if(path MATCHES "^/")
      cmake_path(NORMAL_PATH path)
    endif()
    list(APPEND words "${flag}${path}")
  endforeach()
  list(JOIN words " " words)
  if(ask STREQUAL "--libs")
    set(want "-L${lib} -Wl,-rpath -Wl,${lib}")
  elseif(ask STREQUAL "--variable=libdir")
    set(want "${lib}")
  else()
    set(want "${place}/sbin")
  endif()
  expect("pkgconf ${ask} in the sysroot" "${words}" "${want}")
endforeach()
finish()
