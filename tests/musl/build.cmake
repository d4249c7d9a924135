# SPDX-License-Identifier: BSD-2-Clause
# Builds the tool against musl in DIR: g++ with musl's specs file SPECS, and the settings
# passed on the command line (-DTOLVANE_...=), so that it reports what the glibc build does.
cmake_minimum_required(VERSION 3.25)

set(settings "")
foreach(setting IN ITEMS CMAKE_INSTALL_PREFIX TOLVANE_LIBDIR TOLVANE_CONFDIR
                         TOLVANE_AUTHLDAPRC TOLVANE_MAILUSER TOLVANE_MAILGROUP TOLVANE_SBINDIR)
  list(APPEND settings "-D${setting}=${${setting}}")
endforeach()
file(REMOVE_RECURSE "${DIR}")
# The specs file belongs in the compile flags only: CMake passes those to the link as well,
# and the driver refuses the same specs file twice.
execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${DIR}" -G "${GENERATOR}"
          "-DCMAKE_CXX_COMPILER=${CXX}" "-DCMAKE_CXX_FLAGS=-specs=${SPECS}"
          -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
          ${settings}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "configuring the musl build failed:\n${out}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${DIR}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "building with musl failed:\n${out}")
endif()
