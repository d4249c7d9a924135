# SPDX-License-Identifier: BSD-2-Clause
# Removes every file that the last `cmake --install` of this build tree put in place, as
# its install_manifest.txt (MANIFEST) lists them. The manifest names the files below the
# prefix, without DESTDIR, so a staged install is removed with the same DESTDIR. Folders
# stay: other packages may share them. Run by the uninstall target.
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "nothing to uninstall: ${MANIFEST} is missing, so this build tree "
                      "has installed nothing (cmake --install writes it)")
endif()
file(STRINGS "${MANIFEST}" installed)
foreach(file IN LISTS installed)
  set(file "$ENV{DESTDIR}${file}")
  if(IS_SYMLINK "${file}" OR EXISTS "${file}")
    message(STATUS "Removing: ${file}")
    file(REMOVE "${file}")
    if(IS_SYMLINK "${file}" OR EXISTS "${file}")
      message(FATAL_ERROR "cannot remove ${file}")
    endif()
  else()
    message(STATUS "Not there: ${file}")
  endif()
endforeach()
