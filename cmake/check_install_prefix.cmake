# SPDX-License-Identifier: BSD-2-Clause
# Part of the install script: stops `cmake --install --prefix DIR` before it installs
# anything when DIR is not the prefix the build was configured with, since every installed
# file would report the configured paths. Staging keeps the prefix and is fine: DESTDIR,
# and CMAKE_STAGING_PREFIX, which CMake installs into in place of the prefix. The same
# directory may be spelt with a trailing "/" or a "." component; the install script
# writes the prefix "/" as "".
foreach(_dir IN ITEMS CMAKE_INSTALL_PREFIX tolvane_configured_prefix tolvane_staging_prefix)
  if("${${_dir}}" STREQUAL "")
    set(_normal_${_dir} "")
    continue()
  endif()
  cmake_path(NORMAL_PATH ${_dir} OUTPUT_VARIABLE _normal_${_dir})
  string(REGEX REPLACE "/+$" "" _normal_${_dir} "${_normal_${_dir}}")
endforeach()
if(NOT _normal_CMAKE_INSTALL_PREFIX STREQUAL _normal_tolvane_configured_prefix AND
   (tolvane_staging_prefix STREQUAL "" OR
    NOT _normal_CMAKE_INSTALL_PREFIX STREQUAL _normal_tolvane_staging_prefix))
  message(FATAL_ERROR "This build was configured for the prefix '${tolvane_configured_prefix}' "
    "and its tool, manual, tolvane.pc and CMake package report paths under it, so it cannot "
    "be installed under '${CMAKE_INSTALL_PREFIX}' given by --prefix. Configure with "
    "-DCMAKE_INSTALL_PREFIX=${CMAKE_INSTALL_PREFIX} instead, stage the install with "
    "DESTDIR=<dir> cmake --install <build> and no --prefix, or configure with "
    "-DTOLVANE_RELOCATABLE=ON for an install that answers for wherever it lies.")
endif()
