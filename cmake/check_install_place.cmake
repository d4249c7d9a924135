# SPDX-License-Identifier: BSD-2-Clause
# Part of the install script, before anything is installed: refuses a prefix or a DESTDIR
# with a ".." component. The kernel resolves ".." after any symbolic link before it, so
# such a place can put the files somewhere other than where its spelling says, and the
# tool would report the spelling; and uninstall, which holds removals to the place the
# install named, could not tell where that is.
foreach(_place IN ITEMS "--prefix/CMAKE_INSTALL_PREFIX|${CMAKE_INSTALL_PREFIX}"
                        "DESTDIR|$ENV{DESTDIR}")
  string(FIND "${_place}" "|" _bar)
  string(SUBSTRING "${_place}" 0 ${_bar} _name)
  math(EXPR _bar "${_bar} + 1")
  string(SUBSTRING "${_place}" ${_bar} -1 _value)
  if("/${_value}/" MATCHES "/\\.\\./")
    message(FATAL_ERROR "cannot install into '${_value}' given as ${_name}: a '..' "
      "component goes up from wherever a symbolic link before it leads, so the files "
      "would not lie where the path says; give the place without '..'")
  endif()
endforeach()
