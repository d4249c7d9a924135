# SPDX-License-Identifier: BSD-2-Clause
# Part of the install script, before anything is installed: refuses a prefix (as
# configured, given with --prefix, or the staging prefix, which the install script takes
# in its place) or a DESTDIR that the install could not put its files into by their
# spelling, or could not record exactly for uninstall.
#
# A ".." component: the kernel resolves ".." after any symbolic link before it, so such a
# place can put the files somewhere other than where its spelling says, the tool would
# report the spelling, and uninstall could not tell where that is.
#
# A ";": CMake keeps the list of installed files, from which it writes
# install_manifest.txt, as a list, which splits at every ";", so "/opt/tree;" would list
# the files as "/opt/tree" and paths from "/". A line break: the manifest and the
# install's record are one path a line. Any other byte, UTF-8 beyond ASCII included, is
# recorded as it is.
#
# A "\": CMake installs into a DESTDIR with every "\" turned into "/", so "a\..\b" is
# "a/../b" to it; DESTDIR is checked as CMake uses it. A prefix with a "\" is refused: the
# tool and the package would report it with the "\" while the files lie where the "/"
# puts them, and a relocatable install made folders before it failed half-way.
# The install script sets no policies; include() gives this file a policy scope of its own.
cmake_policy(VERSION 3.25)
function(_tolvane_check_place _name _given)
  set(_value "${_given}")
  string(FIND "${_value}" "\\" _at)
  if(_name STREQUAL "DESTDIR")
    string(REPLACE "\\" "/" _value "${_value}")
  elseif(NOT _at EQUAL -1)
    message(FATAL_ERROR "cannot install into '${_value}' given as ${_name}: it holds a "
      "'\\', which CMake's install turns into '/', so the files would not lie where the "
      "installed tool and package say; give the place with '/' alone")
  endif()
  if("/${_value}/" MATCHES "/\\.\\./")
    message(FATAL_ERROR "cannot install into '${_given}' given as ${_name}: a '..' "
      "component goes up from wherever a symbolic link before it leads, so the files "
      "would not lie where the path says; give the place without '..'")
  endif()
  if("${_value}" MATCHES "[;\r\n]")
    message(FATAL_ERROR "cannot install into '${_value}' given as ${_name}: it holds a "
      "';' or a line break, at which CMake's list of the installed files, and so "
      "install_manifest.txt and uninstall, would split its paths; give a place without them")
  endif()
endfunction()
_tolvane_check_place("--prefix/CMAKE_INSTALL_PREFIX/CMAKE_STAGING_PREFIX" "${CMAKE_INSTALL_PREFIX}")
_tolvane_check_place(DESTDIR "$ENV{DESTDIR}")
