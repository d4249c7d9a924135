# SPDX-License-Identifier: BSD-2-Clause
# PKG_CHECK_MODULES and PKG_CHECK_VAR in a real configure script: the values are what
# the installed tool answers, and a program linked with TOLVANE_LIBS runs without
# LD_LIBRARY_PATH.

include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")
require_program(AUTOCONF autoconf autoconf)
find_file(PKG_M4 pkg.m4 PATHS /usr/share/aclocal NO_DEFAULT_PATH)
if(NOT PKG_M4)
  message(FATAL_ERROR "pkg.m4 is not installed; install Debian's pkgconf")
endif()
get_filename_component(aclocal_dir "${PKG_M4}" DIRECTORY)

# Writable copies whatever the source tree's modes (it may be read-only, as an unpacked
# release checked by distcheck is): autoconf and configure write beside them.
file(COPY "${CMAKE_CURRENT_LIST_DIR}/autoconf/" "${PROBE_DIR}/probe_main.cpp"
     DESTINATION "${work}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
     DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                           WORLD_READ WORLD_EXECUTE)
run_checked("autoconf" "${CMAKE_COMMAND}" -E chdir "${work}"
            "${AUTOCONF}" -I "${aclocal_dir}")
run_checked("./configure" "${CMAKE_COMMAND}" -E chdir "${work}"
            "${CMAKE_COMMAND}" -E env "${pkg_config_env}" "CXX=${CXX}" sh ./configure)
expect_values("PKG_CHECK_VAR" "${work}/values.txt")
run_checked("make" make -C "${work}")
run_probe("${work}/app")
finish()
