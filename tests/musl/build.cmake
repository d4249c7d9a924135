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
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
  ${settings})

# musl has no fortified functions, so the hardening leaves _FORTIFY_SOURCE out, as
# CONTRIBUTING's Hardening section says, while the rest of it is there: read off what the
# tool's code was compiled with, which the binary cannot show.
file(READ "${DIR}/compile_commands.json" commands)
string(JSON count LENGTH "${commands}")
set(hardened 0)
math(EXPR last "${count} - 1")
foreach(index RANGE ${last})
  string(JSON file GET "${commands}" ${index} file)
  string(JSON command GET "${commands}" ${index} command)
  if(NOT file MATCHES "/src/[^/]+$")
    continue()
  endif()
  if(command MATCHES "_FORTIFY_SOURCE")
    message(FATAL_ERROR "${file} is compiled against musl with _FORTIFY_SOURCE, which "
                        "protects nothing there:\n${command}")
  endif()
  if(command MATCHES "-fstack-protector-strong")
    math(EXPR hardened "${hardened} + 1")
  endif()
endforeach()
if(hardened EQUAL 0)
  message(FATAL_ERROR "no source of the tool's is compiled with the hardening against musl:\n"
                      "${commands}")
endif()
