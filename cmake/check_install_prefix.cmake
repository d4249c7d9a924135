# SPDX-License-Identifier: BSD-2-Clause
# Part of the install script: stops `cmake --install --prefix DIR` before it installs
# anything when DIR is not the prefix the build was configured with, since every installed
# file would report the configured paths. DESTDIR staging keeps the prefix and is fine.
# The same directory may be spelt with a trailing "/" or a "." component.
foreach(_dir IN ITEMS CMAKE_INSTALL_PREFIX tolvane_configured_prefix)
  cmake_path(NORMAL_PATH ${_dir} OUTPUT_VARIABLE _normal_${_dir})
  string(REGEX REPLACE "(.)/+$" "\\1" _normal_${_dir} "${_normal_${_dir}}")
endforeach()
if(NOT _normal_CMAKE_INSTALL_PREFIX STREQUAL _normal_tolvane_configured_prefix)
  message(FATAL_ERROR "This build was configured for the prefix '${tolvane_configured_prefix}' "
    "and its tool, manual, tolvane.pc and CMake package report paths under it, so it cannot "
    "be installed under '${CMAKE_INSTALL_PREFIX}'. Configure with "
    "-DCMAKE_INSTALL_PREFIX=${CMAKE_INSTALL_PREFIX} instead, or stage the install with "
    "DESTDIR=<dir> cmake --install <build> and no --prefix.")
endif()
