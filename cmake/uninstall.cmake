# SPDX-License-Identifier: BSD-2-Clause
# Removes every file that the last `cmake --install` of this build tree put in place, as
# its install_manifest.txt (MANIFEST) lists them, and nothing else. The manifest names the
# files below the prefix without DESTDIR; PLACE, which the install's last step wrote, says
# which prefix and DESTDIR that install used. A staged install is removed with the same
# DESTDIR. Folders stay: other packages may share them. Run by the uninstall target.
#
# The manifest is a file in the build tree that anyone with the tree can change, so it is
# not trusted: a line that does not lie below the recorded prefix, spelt plainly, stops
# the whole uninstall before anything is removed. The install folders given absolute
# (installed_dirs) count as the prefix does.
cmake_minimum_required(VERSION 3.25)
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "nothing to uninstall: ${MANIFEST} is missing, so this build tree "
                      "has installed nothing (cmake --install writes it)")
endif()
if(NOT EXISTS "${PLACE}")
  message(FATAL_ERROR "cannot uninstall: ${PLACE}, which says where the last install "
    "went, is missing; install once more with cmake --install, then uninstall")
endif()
include("${PLACE}")

# DESTDIR as the install took it: the same folder, given absolute.
set(destdir "$ENV{DESTDIR}")
if(NOT destdir STREQUAL "")
  if(NOT IS_ABSOLUTE "${destdir}")
    message(FATAL_ERROR "cannot uninstall with the relative DESTDIR '${destdir}': give it "
      "as an absolute path (the last install was staged in '${installed_destdir}')")
  endif()
  cmake_path(NORMAL_PATH destdir)
  string(REGEX REPLACE "(.)/+$" "\\1" destdir "${destdir}")
endif()
if(NOT destdir STREQUAL installed_destdir)
  if(installed_destdir STREQUAL "")
    set(staged "was not staged: run the uninstall without DESTDIR")
  else()
    set(staged "was staged with DESTDIR=${installed_destdir}: run the uninstall with it")
  endif()
  message(FATAL_ERROR "cannot uninstall with DESTDIR='${destdir}': the last install "
                      "${staged}")
endif()

# The prefix as the install script spells it: "" for /, otherwise without a trailing "/".
string(REGEX REPLACE "/+$" "" prefix "${installed_prefix}")
set(shown_prefix "${prefix}")
if(prefix STREQUAL "")
  set(shown_prefix "/")
endif()

# The manifest's lines, every byte but the line end kept: file(STRINGS) would also split
# at bytes above 127 and at control bytes, and a list would split at ";".
file(READ "${MANIFEST}" manifest)
set(files "")
set(count 0)
set(refused FALSE)
while(NOT manifest STREQUAL "")
  string(FIND "${manifest}" "\n" end)
  if(end EQUAL -1)
    set(line "${manifest}")
    set(manifest "")
  else()
    string(SUBSTRING "${manifest}" 0 ${end} line)
    math(EXPR end "${end} + 1")
    string(SUBSTRING "${manifest}" ${end} -1 manifest)
  endif()
  if(line STREQUAL "")
    continue()
  endif()
  # The prefix /, written "", holds every absolute path.
  string(SUBSTRING "${line}" 0 1 first)
  set(below FALSE)
  if(prefix STREQUAL "" AND first STREQUAL "/")
    set(below TRUE)
  endif()
  foreach(place IN LISTS prefix installed_dirs)
    string(REGEX REPLACE "/+$" "" place "${place}")
    string(LENGTH "${place}/" length)
    string(SUBSTRING "${line}" 0 ${length} head)
    if(head STREQUAL "${place}/")
      set(below TRUE)
    endif()
  endforeach()
  if(NOT below)
    set(why "it does not lie below the install prefix '${shown_prefix}'")
    if(NOT installed_dirs STREQUAL "")
      string(JOIN "', '" dirs ${installed_dirs})
      string(APPEND why " nor the install folders '${dirs}'")
    endif()
  elseif("${line}/" MATCHES "/\\.?\\.?/")
    set(why "it has a '.', '..' or empty component, so its spelling does not say where it is")
  else()
    set(file_${count} "${line}")
    math(EXPR count "${count} + 1")
    continue()
  endif()
  message("Refusing to remove ${destdir}${line}: ${why}")
  set(refused TRUE)
endwhile()
if(refused)
  message(FATAL_ERROR "${MANIFEST} names files that the install did not put there; "
                      "nothing was removed")
endif()

set(removed 0)
set(index 0)
while(index LESS count)
  set(file "${destdir}${file_${index}}")
  math(EXPR index "${index} + 1")
  if(IS_SYMLINK "${file}" OR EXISTS "${file}")
    message(STATUS "Removing: ${file}")
    file(REMOVE "${file}")
    if(IS_SYMLINK "${file}" OR EXISTS "${file}")
      message(FATAL_ERROR "cannot remove ${file}")
    endif()
    math(EXPR removed "${removed} + 1")
  else()
    message(STATUS "Not there: ${file}")
  endif()
endwhile()
if(removed EQUAL 0)
  message(FATAL_ERROR "none of the ${count} files of the last install is there any more "
                      "below '${destdir}${shown_prefix}': nothing was removed")
endif()
