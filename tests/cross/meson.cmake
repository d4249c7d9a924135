# SPDX-License-Identifier: BSD-2-Clause
# dependency('tolvane') in a Meson cross build with a cross file that names the sysroot:
# the values are the target's, and the installed program keeps its run-time path and runs
# on the target.

include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")
require_program(MESON meson meson)
require_program(PKGCONF pkgconf pkgconf)

file(MAKE_DIRECTORY "${work}")
file(WRITE "${work}/cross.ini" "\
[binaries]
cpp = '${cross_cxx}'
pkgconfig = '${PKGCONF}'

[properties]
sys_root = '${sysroot}'
pkg_config_libdir = '${sysroot}${CMAKE_INSTALL_PREFIX}/lib/pkgconfig'

[host_machine]
system = 'linux'
cpu_family = 'aarch64'
cpu = 'aarch64'
endian = 'little'
")
set(env "${CMAKE_COMMAND}" -E env --unset=PKG_CONFIG_PATH --unset=PKG_CONFIG_FDO_SYSROOT_RULES)
run_checked("meson setup with the cross file" ${env} "${MESON}" setup "${work}/build"
  "${CMAKE_CURRENT_LIST_DIR}/../consumers/meson" --cross-file "${work}/cross.ini"
  "-Dprobe_dir=${PROBE_DIR}")
values_with_link_dir(expected)
expect_file_text("dependency('tolvane') in the sysroot" "${work}/build/values.txt" "${expected}")
run_checked("meson compile" "${MESON}" compile -C "${work}/build")
run_checked("meson install" "${MESON}" install -C "${work}/build" --destdir "${work}/stage")
file(GLOB_RECURSE installed "${work}/stage/*/app")
expect_runs_on_target("${installed}")
finish()
