# SPDX-License-Identifier: BSD-2-Clause
# Removes every file that the last `cmake --install` of this build tree put in place, as
# its manifest in MANIFEST_DIR lists them, and nothing else. RECORD, which the install's
# last step wrote (record_install_place.cmake says its lines), holds the prefix and
# DESTDIR that install used, the name of its manifest, and, for each file it wrote, its
# path, type, size and SHA-256. A staged install is removed with the same DESTDIR.
# Folders stay: other packages may share them. Run by the uninstall target; UNINSTALL is
# OFF where this project is built as a part of the project in PARENT.
#
# Both files lie in the build tree, which anyone with the tree can change, so neither is
# trusted to name what may go. Before anything is removed, the whole uninstall stops, with
# one line per cause, when:
#   - the record is not as the install writes it, or the manifest lists a file the record
#     does not hold, or lacks one it holds, or holds a ";";
#   - a folder on the way to a file, below DESTDIR, is a symbolic link that was not one at
#     install, or leads elsewhere than it did: the file there is not the one installed;
#   - a file that is there is not the one the install wrote (another type, size or
#     content). Then another install or a person has taken that place over since, and
#     removing the rest would break what stands there now, half of one install and half
#     of another; so nothing goes, and each such file is named, to be restored or removed
#     by hand;
#   - a folder or link on the way from "/" to a file that is there may be changed by
#     anyone but the uninstalling user and root, who could then steer the removal to
#     files in another folder (check_steady below says how).
# A file that is no longer there is passed over.
cmake_minimum_required(VERSION 3.25)
if(NOT UNINSTALL)
  message(FATAL_ERROR "cannot uninstall: this build is a part of the project in "
    "'${PARENT}', whose install installs this project's files with its own and lists them "
    "all in one manifest, so no file says which are this project's; uninstall the parent "
    "project's install as a whole, by its own means")
endif()
set(MANIFEST "${MANIFEST_DIR}/install_manifest.txt")
if(NOT EXISTS "${RECORD}" AND NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "nothing to uninstall: ${MANIFEST} is missing, so this build tree "
                      "has installed nothing (cmake --install writes it)")
endif()
if(NOT EXISTS "${RECORD}")
  message(FATAL_ERROR "cannot uninstall: ${RECORD}, which says where the last install "
    "went and what it wrote, is missing; install once more with cmake --install, then "
    "uninstall")
endif()

# Splits TEXT at line ends into OUT_count lines OUT_0, OUT_1, ..., every byte but the line
# end kept: file(STRINGS) would also split at bytes above 127 and at control bytes, and a
# CMake list at ";" and not between "[" and "]". Sets OUT_unended when the last line has
# no line end.
function(split_lines out text)
  set(count 0)
  set(unended FALSE)
  while(NOT text STREQUAL "")
    string(FIND "${text}" "\n" end)
    if(end EQUAL -1)
      set(line "${text}")
      set(text "")
      set(unended TRUE)
    else()
      string(SUBSTRING "${text}" 0 ${end} line)
      math(EXPR end "${end} + 1")
      string(SUBSTRING "${text}" ${end} -1 text)
    endif()
    set(${out}_${count} "${line}" PARENT_SCOPE)
    math(EXPR count "${count} + 1")
  endwhile()
  set(${out}_count ${count} PARENT_SCOPE)
  set(${out}_unended ${unended} PARENT_SCOPE)
endfunction()

# The record, read strictly: any line out of its place stops the uninstall.
function(damaged number why)
  if(number GREATER 0)
    set(why "line ${number}: ${why}")
  endif()
  message(FATAL_ERROR "cannot uninstall: ${RECORD} is not a record that the install "
    "writes (${why}), so it cannot say what the install wrote; nothing "
    "was removed. Install once more with cmake --install, then uninstall")
endfunction()
file(READ "${RECORD}" record)
split_lines(r "${record}")
if(r_unended)
  damaged(${r_count} "it has no line end")
endif()
if(r_count LESS 4 OR NOT r_0 STREQUAL "tolvane-install-record 2")
  damaged(1 "it does not start with the record's header")
endif()
if(NOT r_1 MATCHES "^prefix (.*)$")
  damaged(2 "no prefix")
endif()
set(installed_prefix "${CMAKE_MATCH_1}")
if(NOT r_2 MATCHES "^destdir (.*)$")
  damaged(3 "no DESTDIR")
endif()
set(installed_destdir "${CMAKE_MATCH_1}")
# A file name in the build folder, as CMake names the manifest of an install of all
# components or of one.
if(NOT r_3 MATCHES "^manifest (install_manifest(_[A-Za-z0-9_.+-]+)?\\.txt)$")
  damaged(4 "no manifest")
endif()
set(MANIFEST "${MANIFEST_DIR}/${CMAKE_MATCH_1}")
set(count 0)
set(link_count 0)
set(index 4)
while(index LESS r_count)
  set(line "${r_${index}}")
  math(EXPR number "${index} + 1")
  math(EXPR index "${index} + 1")
  if(line MATCHES "^file (regular|symlink) (0|[1-9][0-9]*) ([0-9a-f]+) (.+)$" AND
     link_count EQUAL 0)
    string(LENGTH "${CMAKE_MATCH_3}" length)
    if(NOT length EQUAL 64)
      damaged(${number} "not a SHA-256")
    endif()
    set(type_${count} "${CMAKE_MATCH_1}")
    set(size_${count} "${CMAKE_MATCH_2}")
    set(hash_${count} "${CMAKE_MATCH_3}")
    set(path_${count} "${CMAKE_MATCH_4}")
    math(EXPR count "${count} + 1")
  elseif(line MATCHES "^link (/.*)$" AND index LESS r_count AND
         r_${index} MATCHES "^real (/.*)$")
    string(REGEX REPLACE "^link " "" link_${link_count} "${line}")
    string(REGEX REPLACE "^real " "" real_${link_count} "${r_${index}}")
    math(EXPR link_count "${link_count} + 1")
    math(EXPR index "${index} + 1")
  else()
    damaged(${number} "not a file line, nor a link line and its real folder, in its place")
  endif()
endwhile()
# What the install writes: no ";", which the install refuses, and no "..", whose place
# depends on the links before it; DESTDIR absolute or none, the prefix absolute or "" for /.
string(FIND "${record}" ";" at)
if(NOT at EQUAL -1)
  damaged(0 "it holds a ';'")
endif()
# file(READ) drops a carriage return before a line feed, so the bytes are looked at.
file(READ "${RECORD}" bytes HEX)
if(bytes MATCHES "^(..)*0d")
  damaged(0 "it holds a carriage return")
endif()
set(values installed_prefix installed_destdir)
foreach(kind IN ITEMS path link real)
  if(kind STREQUAL "path")
    set(last ${count})
  else()
    set(last ${link_count})
  endif()
  set(index 0)
  while(index LESS last)
    list(APPEND values ${kind}_${index})
    math(EXPR index "${index} + 1")
  endwhile()
endforeach()
foreach(value IN LISTS values)
  if("/${${value}}/" MATCHES "/\\.\\./")
    damaged(0 "it holds a '..' component")
  endif()
endforeach()
if(NOT installed_destdir MATCHES "^(/.*)?$")
  damaged(3 "DESTDIR is not absolute")
endif()
if(NOT installed_prefix MATCHES "^(/.*)?$")
  damaged(2 "the prefix is not absolute")
endif()

if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "cannot uninstall: ${MANIFEST}, the list of the files that the last "
    "install wrote, is missing; install once more with cmake --install, then uninstall")
endif()

# DESTDIR as the install took it: the same folder, given absolute, with each "\" a "/" as
# CMake's install reads it, and no ".." component, which the install refuses.
string(REPLACE "\\" "/" destdir "$ENV{DESTDIR}")
if(destdir MATCHES "[;\r\n]")
  message(FATAL_ERROR "cannot uninstall with DESTDIR='$ENV{DESTDIR}': it holds a ';' or a "
    "line break, which no install of this project was given")
endif()
if("/${destdir}/" MATCHES "/\\.\\./")
  message(FATAL_ERROR "cannot uninstall with DESTDIR='$ENV{DESTDIR}': it holds a '..' "
    "component, which no install of this project was given")
endif()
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
set(shown_prefix "${installed_prefix}")
if(shown_prefix STREQUAL "")
  set(shown_prefix "/")
endif()

# Each recorded file as the manifest names it: its path below the prefix as the install
# script spells the prefix, or the absolute path of a folder given absolute.
set(index 0)
while(index LESS count)
  if(path_${index} MATCHES "^/")
    set(line_${index} "${path_${index}}")
  else()
    set(line_${index} "${installed_prefix}/${path_${index}}")
  endif()
  math(EXPR index "${index} + 1")
endwhile()

# The manifest agrees with the record, line for line as a set: every line it names is a
# file the install recorded, and every recorded file is in it. An empty line names no file.
set(refused FALSE)
file(READ "${MANIFEST}" manifest)
split_lines(m "${manifest}")
set(index 0)
while(index LESS m_count)
  set(line "${m_${index}}")
  math(EXPR index "${index} + 1")
  if(line STREQUAL "")
    continue()
  endif()
  string(FIND "${line}" ";" at)
  if(NOT at EQUAL -1)
    message("Refusing to remove ${destdir}${line}: it holds a ';', which no path the "
            "install wrote holds")
    set(refused TRUE)
    continue()
  endif()
  set(known FALSE)
  set(file 0)
  while(file LESS count)
    if(line_${file} STREQUAL line)
      set(listed_${file} TRUE)
      set(known TRUE)
    endif()
    math(EXPR file "${file} + 1")
  endwhile()
  if(NOT known)
    message("Refusing to remove ${destdir}${line}: the install did not record it as a file "
            "it wrote below '${shown_prefix}'")
    set(refused TRUE)
  endif()
endwhile()
set(file 0)
while(file LESS count)
  if(NOT listed_${file})
    message("Refusing to uninstall: ${MANIFEST} does not list ${destdir}${line_${file}}, "
            "which the install recorded")
    set(refused TRUE)
  endif()
  math(EXPR file "${file} + 1")
endwhile()

# Each folder on the way to a file, below DESTDIR, is a real folder, or the link that
# stood there at install and still leads to the same real folder; sets way_ok in the
# caller, and there_not when a folder is missing, so the file cannot be there either.
set(checked_count 0)
function(check_way path)
  set(way_ok TRUE PARENT_SCOPE)
  set(there_not FALSE PARENT_SCOPE)
  cmake_path(NORMAL_PATH path)
  set(at 0)
  while(TRUE)
    string(SUBSTRING "${path}" ${at} -1 rest)
    string(FIND "${rest}" "/" slash)
    if(slash EQUAL -1)
      return()
    endif()
    math(EXPR at "${at} + ${slash} + 1")
    math(EXPR length "${at} - 1")
    if(length EQUAL 0)
      continue()
    endif()
    string(SUBSTRING "${path}" 0 ${length} folder)
    set(full "${destdir}${folder}")
    if(IS_SYMLINK "${full}")
      set(link 0)
      set(why "which it was not when the install wrote its files")
      while(link LESS link_count)
        if(link_${link} STREQUAL folder)
          file(REAL_PATH "${full}" real)
          if(real STREQUAL real_${link})
            set(why "")
          else()
            set(why "which now leads to '${real}', not to '${real_${link}}' as at install")
          endif()
          break()
        endif()
        math(EXPR link "${link} + 1")
      endwhile()
      if(NOT why STREQUAL "")
        # One line for each such folder, however many files lie below it.
        set(shown 0)
        while(shown LESS checked_count)
          if(checked_${shown} STREQUAL full)
            set(way_ok FALSE PARENT_SCOPE)
            return()
          endif()
          math(EXPR shown "${shown} + 1")
        endwhile()
        set(checked_${checked_count} "${full}" PARENT_SCOPE)
        math(EXPR checked_count "${checked_count} + 1")
        set(checked_count ${checked_count} PARENT_SCOPE)
        message("Refusing to uninstall: ${full} is a symbolic link, ${why}, so what lies "
                "below it is not what the install put there")
        set(way_ok FALSE PARENT_SCOPE)
        return()
      endif()
    elseif(NOT IS_DIRECTORY "${full}")
      set(there_not TRUE PARENT_SCOPE)
      return()
    endif()
  endwhile()
endfunction()

# CMake removes a file by its path, so a user who may change a folder on the way, from
# "/" to the file, could put a link to another folder in the place of one below it after
# these checks and before the removal, and have files removed that the install never
# wrote. Checks cannot win that race; so the uninstall refuses, before it removes
# anything, when any folder the kernel goes through on the way, or any link it follows,
# may be changed by anyone but the uninstalling user and root: it belongs to another
# user, or its group or everyone may write it. A sticky folder that others may write
# (such as /tmp) lets them add entries but not rename or remove one they do not own, so
# it is safe for entries of the uninstalling user's or root's, and each entry is checked
# for its owner in any case. Links are followed as the kernel does, "..", relative and
# absolute targets included, so the folders checked are the ones the path leads through.
execute_process(COMMAND id -u OUTPUT_VARIABLE uid RESULT_VARIABLE rc
                OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT rc EQUAL 0 OR NOT uid MATCHES "^[0-9]+$")
  message(FATAL_ERROR "cannot uninstall: 'id -u' did not say who is uninstalling")
endif()
# Sets safe in the caller: ENTRY, a folder or a link, may be changed by no one but the
# uninstalling user and root. Says why not once for each entry.
function(check_entry entry)
  string(MD5 key "${entry}")
  get_property(known GLOBAL PROPERTY tolvane_entry_${key} SET)
  if(known)
    get_property(safe GLOBAL PROPERTY tolvane_entry_${key})
    set(safe ${safe} PARENT_SCOPE)
    return()
  endif()
  set(others ! -user 0 ! -user ${uid})
  execute_process(COMMAND find "${entry}" -prune "(" "(" ${others} ")" -o "(" -type d
                          "(" -perm -0020 -o -perm -0002 ")" ! -perm -1000 ")" ")" -print
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  set(safe TRUE)
  if(NOT rc EQUAL 0)
    string(STRIP "${err}" err)
    set(why "cannot be looked at (${err})")
    set(safe FALSE)
  elseif(NOT out STREQUAL "")
    execute_process(COMMAND find "${entry}" -prune ${others} -print
                    OUTPUT_VARIABLE out ERROR_QUIET)
    if(out STREQUAL "")
      set(why "may be written by its group or by everyone, and is not sticky")
    else()
      set(why "belongs to another user than root and the uninstalling one (${uid})")
    endif()
    set(safe FALSE)
  endif()
  if(NOT safe)
    message("Refusing to uninstall: ${entry} ${why}, so another user could put a link "
      "to another folder in the place of one on the way between these checks and the "
      "removal; make it changeable by root and user ${uid} alone, then uninstall again")
  endif()
  set_property(GLOBAL PROPERTY tolvane_entry_${key} ${safe})
  set(safe ${safe} PARENT_SCOPE)
endfunction()
# Sets steady in the caller: no one but the uninstalling user and root may change where
# PATH leads, through any folder or link from "/" to the folder holding it.
function(check_steady path)
  set(steady TRUE PARENT_SCOPE)
  check_entry(/)
  if(NOT safe)
    set(steady FALSE PARENT_SCOPE)
  endif()
  string(REGEX REPLACE "/[^/]*$" "" todo "${path}")
  set(current "")
  set(links 0)
  while(NOT todo STREQUAL "")
    string(FIND "${todo}" "/" slash)
    if(slash EQUAL -1)
      set(name "${todo}")
      set(todo "")
    else()
      string(SUBSTRING "${todo}" 0 ${slash} name)
      math(EXPR slash "${slash} + 1")
      string(SUBSTRING "${todo}" ${slash} -1 todo)
    endif()
    if(name STREQUAL "" OR name STREQUAL ".")
      continue()
    elseif(name STREQUAL "..")
      string(REGEX REPLACE "/[^/]*$" "" current "${current}")
      continue()
    endif()
    set(entry "${current}/${name}")
    if(IS_SYMLINK "${entry}")
      check_entry("${entry}")
      math(EXPR links "${links} + 1")
      if(links GREATER 40)
        message("Refusing to uninstall: the way to ${path} goes through more than 40 "
                "symbolic links")
        set(safe FALSE)
      endif()
      if(NOT safe)
        set(steady FALSE PARENT_SCOPE)
        return()
      endif()
      file(READ_SYMLINK "${entry}" target)
      if(target MATCHES "^/")
        set(current "")
      endif()
      set(todo "${target}/${todo}")
    elseif(IS_DIRECTORY "${entry}")
      check_entry("${entry}")
      if(NOT safe)
        set(steady FALSE PARENT_SCOPE)
        return()
      endif()
      set(current "${entry}")
    else()
      # Nothing is removed below a folder that is not there.
      return()
    endif()
  endwhile()
endfunction()

# Each file that is there is the one the install wrote, on a way that no one else may
# change.
set(changed 0)
set(file 0)
while(file LESS count)
  set(there_${file} FALSE)
  set(path "${destdir}${line_${file}}")
  check_way("${line_${file}}")
  if(NOT way_ok)
    set(refused TRUE)
  elseif(NOT there_not AND (IS_SYMLINK "${path}" OR EXISTS "${path}"))
    check_steady("${path}")
    if(NOT steady)
      set(refused TRUE)
    endif()
    set(why "")
    if(type_${file} STREQUAL "symlink")
      if(IS_SYMLINK "${path}")
        file(READ_SYMLINK "${path}" target)
        string(LENGTH "${target}" size)
        string(SHA256 hash "${target}")
      else()
        set(why "it was a symbolic link and is no longer one")
      endif()
    elseif(IS_SYMLINK "${path}")
      set(why "it is a symbolic link now")
    elseif(IS_DIRECTORY "${path}")
      set(why "it is a folder now")
    else()
      file(SIZE "${path}" size)
      if(size EQUAL size_${file})
        file(SHA256 "${path}" hash)
      endif()
    endif()
    if(why STREQUAL "" AND NOT size EQUAL size_${file})
      set(why "it holds ${size} bytes, not the ${size_${file}} the install wrote")
    elseif(why STREQUAL "" AND NOT hash STREQUAL hash_${file})
      set(why "its content is not what the install wrote")
    endif()
    if(why STREQUAL "")
      set(there_${file} TRUE)
    else()
      message("Keeping ${path}: ${why}")
      math(EXPR changed "${changed} + 1")
    endif()
  endif()
  math(EXPR file "${file} + 1")
endwhile()
if(refused)
  message(FATAL_ERROR "${MANIFEST} and ${RECORD} do not name the same files, or name files "
    "that are not where the install put them, or that lie where others may steer the "
    "removal; nothing was removed")
endif()
if(changed GREATER 0)
  message(FATAL_ERROR "${changed} of the files of the last install changed since, so "
    "another install or a person has taken their place over, and removing the rest would "
    "break what stands there now; nothing was removed. Restore or remove those files by "
    "hand, then uninstall again")
endif()

set(removed 0)
set(file 0)
while(file LESS count)
  set(path "${destdir}${line_${file}}")
  if(there_${file})
    message(STATUS "Removing: ${path}")
    file(REMOVE "${path}")
    if(IS_SYMLINK "${path}" OR EXISTS "${path}")
      message(FATAL_ERROR "cannot remove ${path}")
    endif()
    math(EXPR removed "${removed} + 1")
  else()
    message(STATUS "Not there: ${path}")
  endif()
  math(EXPR file "${file} + 1")
endwhile()
if(removed EQUAL 0)
  message(FATAL_ERROR "none of the ${count} files of the last install is there any more "
                      "below '${destdir}${shown_prefix}': nothing was removed")
endif()
