# SPDX-License-Identifier: BSD-2-Clause
# Builds the tool against musl in DIR: g++ driven by musl's settings file DRIVER_FILE
# (musl-gcc's), with the settings passed on the command line (-DTOLVANE_...=), so that it
# reports what the glibc build does; with STATIC=ON as one static executable.
# SOURCE_DIR, GENERATOR and CXX as for tests/lib.cmake.
include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")

set(settings "")
foreach(setting IN ITEMS CMAKE_INSTALL_PREFIX TOLVANE_LIBDIR TOLVANE_CONFDIR
                         TOLVANE_AUTHLDAPRC TOLVANE_MAILUSER TOLVANE_MAILGROUP TOLVANE_SBINDIR)
  list(APPEND settings "-D${setting}=${${setting}}")
endforeach()
file(REMOVE_RECURSE "${DIR}")
# The settings file belongs in the compile flags only: CMake passes those to the link as
# well, and the driver refuses to read the same file twice.
configure_and_build("${DIR}" "-DCMAKE_CXX_FLAGS=-specs=${DRIVER_FILE}"
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_COMPILE_WARNING_AS_ERROR=ON "-DTOLVANE_STATIC=${STATIC}"
  ${settings})
