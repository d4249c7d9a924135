# SPDX-License-Identifier: BSD-2-Clause
# pkg-config in a sysroot, as a cross-building shell script uses it, under pkgconf's own
# sysroot rules (VARIANT=default) or the freedesktop ones (VARIANT=fdo): the link
# directory is the sysroot's, every run-time value the target's, and a program linked
# with --libs runs on the target.

include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")
require_program(PKGCONF pkgconf pkgconf)

set(env "PKG_CONFIG_SYSROOT_DIR=${sysroot}" "PKG_CONFIG_LIBDIR=${sysroot}${CMAKE_INSTALL_PREFIX}/lib/pkgconfig"
        --unset=PKG_CONFIG_PATH --unset=PKG_CONFIG_FDO_SYSROOT_RULES)
if(VARIANT STREQUAL "fdo")
  list(APPEND env PKG_CONFIG_FDO_SYSROOT_RULES=1)
  file(READ "${target_values}" expected)
else()
  values_with_link_dir(expected)
endif()

set(values "")
foreach(key IN LISTS value_keys)
  if(key STREQUAL "version")
    set(query --modversion)
  else()
    set(query --variable=${key})
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env ${env} "${PKGCONF}" ${query} tolvane
                  OUTPUT_VARIABLE o RESULT_VARIABLE rc)
  string(APPEND values "${key}=${o}")
endforeach()
expect("pkg-config --variable in the sysroot (${VARIANT} rules)" "${values}" "${expected}")

file(MAKE_DIRECTORY "${work}")
file(WRITE "${work}/build.sh" "\
TOLVANE_LIBS=$(pkg-config --libs tolvane) || exit 1
\"$1\" -o \"$2\" \"$3\" $TOLVANE_LIBS -ltvprobe
")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env ${env} sh "${work}/build.sh" "${cross_cxx}"
                        "${work}/app" "${PROBE_DIR}/probe_main.cpp"
                RESULT_VARIABLE rc OUTPUT_VARIABLE o ERROR_VARIABLE o)
expect("linking with pkg-config --libs in the sysroot" "${rc}" "0")
if(rc EQUAL 0)
  expect_runs_on_target("${work}/app")
else()
  message(SEND_ERROR "${o}")
endif()
finish()
