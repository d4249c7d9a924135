# SPDX-License-Identifier: BSD-2-Clause
# Part of the install script, after everything is installed: writes to tolvane_record_file
# what uninstall (uninstall.cmake) needs to remove exactly the files this install wrote,
# and nothing a person or another install put there since. It is data, read line by line,
# never run:
#
#   tolvane-install-record 2
#   prefix <the prefix as the install script spells it, "" for /, a relative one absolute>
#   destdir <DESTDIR, absolute, or "">
#   manifest <the name of the manifest CMake writes: install_manifest[_<component>].txt>
#   file <regular|symlink> <size> <sha256> <path>
#   link <folder>
#   real <the folder it led to>
#
# A file's path is relative to the prefix, or absolute for an install folder given
# absolute; its size and SHA-256 are of its content, or of a link's target. Each folder
# below DESTDIR on the way to a file that was a symbolic link at install gets a link
# line and the real folder it led to; uninstall goes through no other link. A value is
# the rest of its line, so it may hold blanks; check_install_place.cmake refused a place
# with a ";" or a line break before anything was installed.
#
# An install of a component that holds none of this project's files (a parent project's
# docs, or Runtime) lists none, and leaves the record of the last install that did as it
# is, since that install's manifest stays too. An install of a component that holds them
# names the manifest CMake writes for that component. A second install into another
# place replaces the record: uninstall then removes that one alone, and says so here.
# The install script sets no policies; include() gives this file a policy scope of its own.
cmake_policy(VERSION 3.25)
if("${CMAKE_INSTALL_MANIFEST_FILES}" STREQUAL "")
  return()
endif()
# The manifest's name, as the install script's last lines make it. Only the component
# Unspecified holds this project's files.
if(CMAKE_INSTALL_COMPONENT)
  set(_manifest "install_manifest_${CMAKE_INSTALL_COMPONENT}.txt")
else()
  set(_manifest "install_manifest.txt")
endif()
# DESTDIR as CMake installs into it: every "\" a "/".
string(REPLACE "\\" "/" _destdir "$ENV{DESTDIR}")
if(NOT _destdir STREQUAL "")
  # A relative DESTDIR is taken from the folder cmake --install runs in, which is what an
  # install script sees as its source folder.
  cmake_path(ABSOLUTE_PATH _destdir BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE)
  string(REGEX REPLACE "(.)/+$" "\\1" _destdir "${_destdir}")
endif()

# A relative --prefix, which CMake installs below the folder cmake --install runs in and
# lists in the manifest as absolute paths, is recorded as that folder.
set(_prefix "${CMAKE_INSTALL_PREFIX}")
if(NOT _prefix STREQUAL "" AND NOT IS_ABSOLUTE "${_prefix}")
  cmake_path(ABSOLUTE_PATH _prefix BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE)
  string(REGEX REPLACE "/+$" "" _prefix "${_prefix}")
endif()
set(_place "prefix ${_prefix}\ndestdir ${_destdir}\n")
set(_record "tolvane-install-record 2\n${_place}manifest ${_manifest}\n")
set(_links "")
set(_seen_count 0)
# The installed files one by one, as CMake writes them to install_manifest.txt: a CMake
# list would also hold together what lies between a "[" and a "]".
string(REPLACE ";" "\n" _files "${CMAKE_INSTALL_MANIFEST_FILES}")
while(NOT _files STREQUAL "")
  string(FIND "${_files}" "\n" _end)
  if(_end EQUAL -1)
    set(_line "${_files}")
    set(_files "")
  else()
    string(SUBSTRING "${_files}" 0 ${_end} _line)
    math(EXPR _end "${_end} + 1")
    string(SUBSTRING "${_files}" ${_end} -1 _files)
  endif()
  if(NOT _line MATCHES "^/")
    message(FATAL_ERROR "cannot record '${_line}' for uninstall: it is not an absolute path")
  endif()
  set(_file "${_destdir}${_line}")
  if(IS_SYMLINK "${_file}")
    set(_type symlink)
    file(READ_SYMLINK "${_file}" _target)
    string(LENGTH "${_target}" _size)
    string(SHA256 _hash "${_target}")
  elseif(EXISTS "${_file}" AND NOT IS_DIRECTORY "${_file}")
    set(_type regular)
    file(SIZE "${_file}" _size)
    file(SHA256 "${_file}" _hash)
  else()
    message(FATAL_ERROR "cannot record ${_file} for uninstall: the install did not leave "
                        "a file there")
  endif()
  string(LENGTH "${_prefix}/" _length)
  string(SUBSTRING "${_line}" 0 ${_length} _head)
  if(_head STREQUAL "${_prefix}/")
    string(SUBSTRING "${_line}" ${_length} -1 _path)
  else()
    set(_path "${_line}")
  endif()
  string(APPEND _record "file ${_type} ${_size} ${_hash} ${_path}\n")

  # The folders on the way, below DESTDIR, that are symbolic links.
  cmake_path(NORMAL_PATH _line OUTPUT_VARIABLE _normal)
  set(_at 0)
  while(TRUE)
    string(SUBSTRING "${_normal}" ${_at} -1 _rest)
    string(FIND "${_rest}" "/" _slash)
    if(_slash EQUAL -1)
      break()
    endif()
    math(EXPR _at "${_at} + ${_slash} + 1")
    math(EXPR _length "${_at} - 1")
    if(_length EQUAL 0)
      continue()
    endif()
    string(SUBSTRING "${_normal}" 0 ${_length} _folder)
    set(_known FALSE)
    foreach(_index RANGE ${_seen_count})
      if(_index LESS _seen_count AND _seen_${_index} STREQUAL _folder)
        set(_known TRUE)
        break()
      endif()
    endforeach()
    if(_known)
      continue()
    endif()
    set(_seen_${_seen_count} "${_folder}")
    math(EXPR _seen_count "${_seen_count} + 1")
    if(IS_SYMLINK "${_destdir}${_folder}")
      file(REAL_PATH "${_destdir}${_folder}" _real)
      if(_real MATCHES "[;\r\n]")
        message(FATAL_ERROR "cannot record ${_destdir}${_folder} for uninstall: the folder "
          "that symbolic link leads to, '${_real}', holds a ';' or a line break")
      endif()
      string(APPEND _links "link ${_folder}\nreal ${_real}\n")
    endif()
  endwhile()
endwhile()

# The record of an install into another place is replaced, and uninstall can no longer
# remove that install's files; the old record is read here only to say so.
if(EXISTS "${tolvane_record_file}")
  file(READ "${tolvane_record_file}" _old)
  if(_old MATCHES "^tolvane-install-record [0-9]+\n(prefix [^\n]*\ndestdir [^\n]*\n)" AND
     NOT CMAKE_MATCH_1 STREQUAL _place)
    string(REGEX REPLACE "^prefix ([^\n]*)\ndestdir ([^\n]*)\n$" "\\2\\1" _old_place
           "${CMAKE_MATCH_1}")
    message(STATUS "The last install, into '${_old_place}', is no longer recorded: "
      "uninstall now removes this one's files alone, and that one's stay")
  endif()
endif()
# Written whole or not at all: a record cut short would refuse every uninstall.
file(WRITE "${tolvane_record_file}.new" "${_record}${_links}")
file(RENAME "${tolvane_record_file}.new" "${tolvane_record_file}")
