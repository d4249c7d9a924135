# SPDX-License-Identifier: BSD-2-Clause
# Part of the install script, after everything is installed: writes the prefix and the
# DESTDIR (made absolute, as the install took it, from the folder cmake --install ran in)
# to tolvane_place_file with the install folders given absolute (tolvane_absolute_dirs),
# from which uninstall (uninstall.cmake) learns which place the
# files of install_manifest.txt were put in.
set(_destdir "$ENV{DESTDIR}")
if(NOT _destdir STREQUAL "")
  # A relative DESTDIR is taken from the folder cmake --install runs in, which is what an
  # install script sees as its source folder.
  cmake_path(ABSOLUTE_PATH _destdir BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE)
  string(REGEX REPLACE "(.)/+$" "\\1" _destdir "${_destdir}")
endif()
include("${CMAKE_CURRENT_LIST_DIR}/literal.cmake")
tolvane_cmake_literal(_prefix_literal "${CMAKE_INSTALL_PREFIX}")
tolvane_cmake_literal(_destdir_literal "${_destdir}")
set(_place "set(installed_prefix ${_prefix_literal})
set(installed_destdir ${_destdir_literal})
set(installed_dirs \"\")
")
foreach(_dir IN LISTS tolvane_absolute_dirs)
  tolvane_cmake_literal(_dir_literal "${_dir}")
  string(APPEND _place "list(APPEND installed_dirs ${_dir_literal})\n")
endforeach()
file(WRITE "${tolvane_place_file}" "${_place}")
