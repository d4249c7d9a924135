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
# The install script sets no policies; include() gives this file a policy scope of its own.
cmake_policy(VERSION 3.25)
function(_tolvane_check_place _name _value)
  if("/${_value}/" MATCHES "/\\.\\./")
    message(FATAL_ERROR "cannot install into '${_value}' given as ${_name}: a '..' "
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
