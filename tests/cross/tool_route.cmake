# SPDX-License-Identifier: BSD-2-Clause
# A cross build that runs the tool takes the build machine's aarch64-linux-gnu-tolvane-config
# by the route its build system has for it, and gets the target's answers from it, with the
# sysroot's link directory and the sysroot's own ids: autoconf's AC_PATH_TOOL
# (VARIANT=autoconf), a Meson cross file's [binaries] entry (VARIANT=meson) and the CMake
# package's Tolvane::tolvane-config (VARIANT=cmake). The build machine's plain
# tolvane-config lies on the PATH too, so a route that took it, or the target's program,
# would answer for the build machine or not at all.
# ARCH_TOOL and PLAIN_TOOL are the native build's tolvane-config-arch and tolvane-config.

include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")

file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}/bin")
file(CREATE_LINK "${ARCH_TOOL}" "${work}/bin/aarch64-linux-gnu-tolvane-config" SYMBOLIC)
file(CREATE_LINK "${PLAIN_TOOL}" "${work}/bin/tolvane-config" SYMBOLIC)

# What the target's own tool answers in the sysroot, with the link directory as the build
# machine sees it.
run_target("${sysroot}" "${sysroot}${CMAKE_INSTALL_PREFIX}/bin/tolvane-config" --version
           --ldflags --configfiles)
expect("the target tool under qemu" "${status}|${err}" "0|")
string(REGEX REPLACE "(^|\n)-L" "\\1-L${sysroot}" expected "${out}")

set(env "${CMAKE_COMMAND}" -E env "PATH=${work}/bin:$ENV{PATH}"
        "PKG_CONFIG_SYSROOT_DIR=${sysroot}")
if(VARIANT STREQUAL "autoconf")
  require_program(AUTOCONF autoconf autoconf)
  file(WRITE "${work}/configure.ac" [=[
AC_INIT([tolvane-cross-tool-consumer], [1])
AC_PATH_TOOL([TOLVANE_CONFIG], [tolvane-config], [no])
AS_IF([test "$TOLVANE_CONFIG" = no], [AC_MSG_ERROR([no tolvane-config for $host_alias])])
{ "$TOLVANE_CONFIG" --version && "$TOLVANE_CONFIG" --ldflags &&
  "$TOLVANE_CONFIG" --configfiles; } > answers.txt ||
  AC_MSG_ERROR([$TOLVANE_CONFIG failed])
AC_OUTPUT
]=])
  run_checked("autoconf" "${CMAKE_COMMAND}" -E chdir "${work}" "${AUTOCONF}")
  run_checked("./configure --host=aarch64-linux-gnu" "${CMAKE_COMMAND}" -E chdir "${work}"
              ${env} sh ./configure --host=aarch64-linux-gnu --build=x86_64-build-none)
elseif(VARIANT STREQUAL "meson")
  require_program(MESON meson meson)
  file(MAKE_DIRECTORY "${work}/project")
  file(WRITE "${work}/project/meson.build" [=[
project('tolvane_cross_tool_consumer')
tool = find_program('tolvane-config')
answers = run_command(tool, '--version', '--ldflags', '--configfiles', check: true)
data = configuration_data()
data.set('answers', answers.stdout())
configure_file(input: 'answers.txt.in', output: 'answers.txt', configuration: data)
]=])
  file(WRITE "${work}/project/answers.txt.in" "@answers@")
  file(WRITE "${work}/cross.ini" "\
[binaries]
tolvane-config = '${work}/bin/aarch64-linux-gnu-tolvane-config'

[host_machine]
system = 'linux'
cpu_family = 'aarch64'
cpu = 'aarch64'
endian = 'little'
")
  run_checked("meson setup with the cross file" ${env} "${MESON}" setup "${work}/build"
              "${work}/project" --cross-file "${work}/cross.ini")
  file(COPY_FILE "${work}/build/answers.txt" "${work}/answers.txt")
else()
  file(MAKE_DIRECTORY "${work}/project")
  file(WRITE "${work}/project/CMakeLists.txt" [=[
cmake_minimum_required(VERSION 3.25)
project(tolvane_cross_tool_consumer LANGUAGES NONE)
find_package(Tolvane 0.70 REQUIRED)
add_custom_target(ask_tool ALL
  COMMAND Tolvane::tolvane-config --version --ldflags --configfiles > answers.txt)
]=])
  run_checked("configuring the CMake consumer in the sysroot" ${env} "${CMAKE_COMMAND}"
    -S "${work}/project" -B "${work}/build" -G "${GENERATOR}" --toolchain "${TOOLCHAIN}"
    "-DCMAKE_SYSROOT=${sysroot}" "-DCMAKE_PREFIX_PATH=${CMAKE_INSTALL_PREFIX}"
    "-DCMAKE_PROGRAM_PATH=${work}/bin")
  # The build runs without the sysroot in its environment: the package's tool carries it.
  run_checked("building the CMake consumer" "${CMAKE_COMMAND}" -E env
              --unset=PKG_CONFIG_SYSROOT_DIR "${CMAKE_COMMAND}" --build "${work}/build")
  file(COPY_FILE "${work}/build/answers.txt" "${work}/answers.txt")
endif()
expect_file_text("the answers through ${VARIANT}'s route" "${work}/answers.txt" "${expected}")
finish()
