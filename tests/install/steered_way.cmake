# SPDX-License-Identifier: BSD-2-Clause
# Uninstall removes each file by its path, so whoever may change a folder on the way from
# "/" to it could swap that folder for a link to another after the checks, and have
# files removed that the install never wrote. No check can win that race, so uninstall
# refuses, before it removes anything, wherever anyone but the uninstalling user and root
# may change the way: a folder that its group or everyone may write, at any depth (the
# prefix, the stage, a folder above the stage, one that a link at any depth leads
# through, ".." and "." in its target included), and, where the test runs as root, a folder or
# a link of another user's, a sticky folder of another user's, and another user's
# folder in a sticky one. A sticky folder that everyone may write, holding the
# uninstalling user's folder, is safe, as /tmp is, and uninstall goes on.
#
# As root, the other user is a user id that no account holds: to the kernel it is
# another user like any, and the machine's account database is left alone. With it the
# test shows both halves of the rule, acting as that user from inside each layout (its
# working folder, so that the private test root above is no obstacle): where uninstall
# refuses, that user can indeed rename a folder on the way; where uninstall goes on,
# that user can rename nothing on the way, so there is no race left to win.
include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")

set(prefix /pkg/tv)
set(build "${WORK_DIR}/build")
configure_and_build("${build}" "-DCMAKE_INSTALL_PREFIX=${prefix}")
set(w "${WORK_DIR}/w")

set(dir_mode OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
             WORLD_EXECUTE)
# Folders made with the mode asked for, whatever the umask the suite runs under.
function(folder path)
  file(MAKE_DIRECTORY "${path}")
  file(CHMOD "${path}" PERMISSIONS ${dir_mode} ${ARGN})
endfunction()
function(chmod mode path)
  run_checked("chmod ${mode} ${path}" chmod "${mode}" "${path}")
endfunction()
# The test's own folders are the start of every way, so their modes are set too.
file(CHMOD "${WORK_DIR}" PERMISSIONS ${dir_mode})
folder("${w}")

# The files the install wrote, below the stage STAGE, through any link.
function(installed_count stage out)
  file(GLOB_RECURSE files FOLLOW_SYMLINKS LIST_DIRECTORIES false "${stage}${prefix}/*")
  list(LENGTH files n)
  set(${out} ${n} PARENT_SCOPE)
endfunction()
function(uninstall_from stage)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env "DESTDIR=${stage}"
                          "${CMAKE_COMMAND}" --build "${build}" --target uninstall
                  RESULT_VARIABLE rc OUTPUT_VARIABLE o ERROR_VARIABLE o)
  set(rc "${rc}" PARENT_SCOPE)
  string(REGEX REPLACE "[ \n]+" " " o "${o}")
  set(o "${o}" PARENT_SCOPE)
endfunction()

# Installs into STAGE; runs the layout's change after the install, when it has one; then
# uninstall must refuse, naming FOLDER with WHY, and remove nothing, or, with FOLDER "",
# remove the whole install.
function(expect_uninstall what stage folder why)
  run_checked("${what}: install" "${CMAKE_COMMAND}" -E env "DESTDIR=${stage}"
              "${CMAKE_COMMAND}" --install "${build}")
  if(COMMAND after_install)
    after_install()
  endif()
  installed_count("${stage}" before)
  uninstall_from("${stage}")
  installed_count("${stage}" after)
  if(folder STREQUAL "")
    if(NOT rc EQUAL 0 OR NOT after EQUAL 0 OR before LESS 7)
      fail("${what}: uninstall gave ${rc} and left ${after} of ${before} files:\n${o}")
    endif()
  else()
    set(said "Refusing to uninstall: ${folder} ${why}")
    string(FIND "${o}" "${said}" at)
    string(REGEX MATCHALL "Refusing to uninstall" lines "${o}")
    list(LENGTH lines lines)
    if(rc EQUAL 0 OR at EQUAL -1 OR NOT o MATCHES "nothing was removed" OR
       NOT after EQUAL before OR before LESS 7)
      fail("${what}: uninstall gave ${rc} and kept ${after} of ${before} files, and did "
           "not say '${said}' and that nothing was removed:\n${o}")
    elseif(NOT lines EQUAL 1)
      fail("${what}: uninstall named the folder in ${lines} lines, not one:\n${o}")
    endif()
  endif()
  set(tool_failed "${tool_failed}" PARENT_SCOPE)
endfunction()

set(writable "may be written by its group or by everyone, and is not sticky")
set(theirs "belongs to another user than root and the uninstalling one")

# Layouts any user can make. Each: what, the stage, the folder named, the change made
# after the install (the folders of the install are made by it).
set(cases
  "the prefix group-writable|${w}/a|${w}/a${prefix}|g+w|${w}/a${prefix}"
  "the stage other-writable|${w}/b|${w}/b|o+w|${w}/b"
  "a folder above the stage group-writable|${w}/c/stage|${w}/c|g+w|${w}/c"
  "a folder below the prefix other-writable|${w}/d|${w}/d${prefix}/lib/cmake|o+w|${w}/d${prefix}/lib/cmake"
  "the stage reached by a link through an open folder|${w}/e/via|${w}/e/open||"
  "the stage reached by an absolute link through an open folder|${w}/e/absolute|${w}/e/open||"
  "a folder of the prefix linked through .. to an open folder|${w}/f/stage|${w}/f/open||"
  "a folder of the prefix linked through ./.. to an open folder|${w}/r/stage|${w}/r/open||"
  "the stage and the prefix in it group-writable, named once at the first|${w}/s|${w}/s||"
  "a world-writable sticky folder holding the stage|${w}/g/sticky/stage|||"
  "the stage reached by a link into a sticky folder|${w}/h/via|||")
folder("${w}/e/open" WORLD_WRITE)
folder("${w}/e/open/real")
file(CREATE_LINK open/real "${w}/e/via" SYMBOLIC)
file(CREATE_LINK "${w}/e/open/real" "${w}/e/absolute" SYMBOLIC)
folder("${w}/f/open" GROUP_WRITE)
folder("${w}/f/open/pkg")
folder("${w}/f/stage")
file(CREATE_LINK ../open/pkg "${w}/f/stage/pkg" SYMBOLIC)
folder("${w}/r/open" GROUP_WRITE)
folder("${w}/r/open/pkg")
folder("${w}/r/stage")
file(CREATE_LINK ./../open/pkg "${w}/r/stage/pkg" SYMBOLIC)
folder("${w}/s" GROUP_WRITE)
folder("${w}/s/pkg")
folder("${w}/s${prefix}" GROUP_WRITE)
folder("${w}/g/sticky")
chmod(1777 "${w}/g/sticky")
folder("${w}/h/sticky")
chmod(1777 "${w}/h/sticky")
folder("${w}/h/sticky/real")
file(CREATE_LINK sticky/real "${w}/h/via" SYMBOLIC)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 what)
  list(GET case 1 stage)
  list(GET case 2 named)
  list(GET case 3 mode)
  list(GET case 4 changed)
  if(NOT mode STREQUAL "")
    function(after_install)
      chmod("${mode}" "${changed}")
    endfunction()
  else()
    function(after_install)
    endfunction()
  endif()
  set(why "${writable}")
  expect_uninstall("${what}" "${stage}" "${named}" "${why}")
endforeach()

# Without find on PATH the folders cannot be looked at, which is no reason to skip them.
set(stage "${w}/q")
folder("${w}/only-id")
find_program(id_program id REQUIRED)
file(CREATE_LINK "${id_program}" "${w}/only-id/id" SYMBOLIC)
run_checked("install into ${stage}" "${CMAKE_COMMAND}" -E env "DESTDIR=${stage}"
            "${CMAKE_COMMAND}" --install "${build}")
installed_count("${stage}" before)
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "DESTDIR=${stage}" "PATH=${w}/only-id"
                        "${CMAKE_COMMAND}" --build "${build}" --target uninstall
                RESULT_VARIABLE rc OUTPUT_VARIABLE o ERROR_VARIABLE o)
installed_count("${stage}" after)
string(REGEX REPLACE "[ \n]+" " " o "${o}")
string(FIND "${o}" "Refusing to uninstall: / cannot be looked at" at)
if(rc EQUAL 0 OR at EQUAL -1 OR NOT after EQUAL before OR before LESS 7)
  fail("no find on PATH: uninstall gave ${rc} and kept ${after} of ${before} files, and did not "
       "say that / cannot be looked at:\n${o}")
endif()

# Root alone can make files of another user's.
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT uid STREQUAL "0")
  message(STATUS "not root: the layouts with another user's folders need root to make them")
  finish_test()
  return()
endif()
require_program(setpriv setpriv util-linux)
require_program(getent getent libc-bin)
# A user and group id that no account or group holds.
foreach(try RANGE 40)
  string(RANDOM LENGTH 4 ALPHABET 0123456789 digits)
  set(other "6${digits}")
  execute_process(COMMAND getent passwd ${other} RESULT_VARIABLE user_rc OUTPUT_QUIET)
  execute_process(COMMAND getent group ${other} RESULT_VARIABLE group_rc OUTPUT_QUIET)
  if(NOT user_rc EQUAL 0 AND NOT group_rc EQUAL 0)
    break()
  endif()
endforeach()
if(user_rc EQUAL 0 OR group_rc EQUAL 0)
  message(FATAL_ERROR "found no user and group id that no account or group holds")
endif()
function(give path)
  run_checked("chown ${other} ${path}" chown -h "${other}:${other}" "${path}")
endfunction()
# Whether the other user, working in FOLDER, can rename its entry NAME; an entry it moved
# is put back.
function(other_can_rename folder name out)
  execute_process(COMMAND "${setpriv}" "--reuid=${other}" "--regid=${other}" --clear-groups
                          mv -- "${name}" "${name}.moved"
                  WORKING_DIRECTORY "${folder}" RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(rc EQUAL 0)
    file(RENAME "${folder}/${name}.moved" "${folder}/${name}")
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# Each: what, the stage, the folder named, why, the folder the other user works in and
# the entry of it that it renames.
set(cases
  "a folder of another user's|${w}/i/theirs/stage|${w}/i/theirs|${theirs}|${w}/i/theirs|stage"
  "a sticky folder of another user's|${w}/j/shared/stage|${w}/j/shared|${theirs}|${w}/j/shared|stage"
  "another user's folder in a sticky one|${w}/k/sticky/theirs/stage|${w}/k/sticky/theirs|${theirs}|${w}/k/sticky|theirs"
  "another user's link in a sticky folder|${w}/l/sticky/via|${w}/l/sticky/via|${theirs}|${w}/l/sticky|via"
  "the prefix writable by another user's group|${w}/m|${w}/m${prefix}|${writable}|${w}/m${prefix}|bin"
  "the stage writable by everyone|${w}/n|${w}/n|${writable}|${w}/n|pkg")
folder("${w}/i/theirs")
give("${w}/i/theirs")
folder("${w}/j/shared")
chmod(1777 "${w}/j/shared")
give("${w}/j/shared")
folder("${w}/k/sticky")
chmod(1777 "${w}/k/sticky")
folder("${w}/k/sticky/theirs")
give("${w}/k/sticky/theirs")
folder("${w}/l/sticky/real")
chmod(1777 "${w}/l/sticky")
file(CREATE_LINK real "${w}/l/sticky/via" SYMBOLIC)
give("${w}/l/sticky/via")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 what)
  list(GET case 1 stage)
  list(GET case 2 named)
  list(GET case 3 why)
  list(GET case 4 at)
  list(GET case 5 entry)
  function(after_install)
    if(what MATCHES "group")
      run_checked("chgrp" chgrp "${other}" "${named}")
      chmod(g+w "${named}")
    elseif(what MATCHES "everyone")
      chmod(o+w "${named}")
    endif()
  endfunction()
  expect_uninstall("${what}" "${stage}" "${named}" "${why}")
  other_can_rename("${at}" "${entry}" moved)
  if(NOT moved)
    fail("${what}: the other user could not rename ${at}/${entry}, so the layout does not "
         "show a way that user could steer")
  endif()
endforeach()

# Where uninstall goes on, the other user can rename no entry on the way, from the test's
# folder down to each installed file, the files themselves included: nothing it could
# swap. The layouts: a sticky folder of ours that everyone may write, and plain folders.
function(after_install)
endfunction()
folder("${w}/o/sticky")
chmod(1777 "${w}/o/sticky")
foreach(stage IN ITEMS "${w}/o/sticky/stage" "${w}/p")
  run_checked("install into ${stage}" "${CMAKE_COMMAND}" -E env "DESTDIR=${stage}"
              "${CMAKE_COMMAND}" --install "${build}")
  file(GLOB_RECURSE files LIST_DIRECTORIES false "${stage}/*")
  set(steerable "")
  foreach(file IN LISTS files)
    string(LENGTH "${w}" length)
    string(SUBSTRING "${file}" ${length} -1 rest)
    set(at "${w}")
    while(rest MATCHES "^/([^/]+)(.*)$")
      set(name "${CMAKE_MATCH_1}")
      set(rest "${CMAKE_MATCH_2}")
      other_can_rename("${at}" "${name}" moved)
      if(moved)
        list(APPEND steerable "${at}/${name}")
      endif()
      set(at "${at}/${name}")
    endwhile()
  endforeach()
  if(NOT steerable STREQUAL "")
    list(REMOVE_DUPLICATES steerable)
    fail("${stage}: the other user could rename ${steerable}")
  endif()
  expect_uninstall("installed into ${stage}, safe from the other user" "${stage}" "" "")
endforeach()
finish_test()
