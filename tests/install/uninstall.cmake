# SPDX-License-Identifier: BSD-2-Clause
# The uninstall target removes exactly the files `cmake --install` wrote, into a prefix or
# staged with DESTDIR, however the place was spelt, and nothing else: not a user's file
# beside the install, at a shorter spelling of a non-ASCII prefix, or named by a line
# added to the manifest; nothing through a folder that became a symbolic link; and no
# file that is no longer the one the install wrote. Each refusal says why and removes
# nothing at all.
include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")

# A prefix whose name ends in "é": a reader that split the manifest at bytes above 127
# would take ".../caf" for a file of the install.
string(ASCII 195 169 e_acute)
set(prefix "${WORK_DIR}/caf${e_acute}")
set(build "${WORK_DIR}/build")
# The library directory, which only ASCII may name, lies elsewhere.
configure_and_build("${build}" "-DCMAKE_INSTALL_PREFIX=${prefix}"
                    "-DTOLVANE_LIBDIR=${WORK_DIR}/library")
set(manifest "${build}/install_manifest.txt")
set(record "${build}/install_record.txt")

# A user's own files: at the prefix's ASCII stem, beside the installed tool, and outside.
set(users "${WORK_DIR}/caf" "${prefix}/bin/users-own-tool" "${WORK_DIR}/victim")
foreach(file IN LISTS users)
  get_filename_component(dir "${file}" DIRECTORY)
  file(MAKE_DIRECTORY "${dir}")
  file(WRITE "${file}" "a user's file\n")
endforeach()

function(uninstall_with destdir)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env "DESTDIR=${destdir}"
                          "${CMAKE_COMMAND}" --build "${build}" --target uninstall
                  WORKING_DIRECTORY "${WORK_DIR}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE o ERROR_VARIABLE o)
  set(rc "${rc}" PARENT_SCOPE)
  # CMake folds a long message into lines; what it says is searched for unfolded.
  string(REGEX REPLACE "[ \n]+" " " o "${o}")
  set(o "${o}" PARENT_SCOPE)
endfunction()
function(install_with destdir)
  run_checked("cmake --install with DESTDIR '${destdir}' ${ARGN}" "${CMAKE_COMMAND}" -E env
              "DESTDIR=${destdir}" "${CMAKE_COMMAND}" --install "${build}" ${ARGN}
              WORKING_DIRECTORY "${WORK_DIR}")
endfunction()
# The installed files below STAGE, through any linked folder, less the user's own.
function(installed_count stage out)
  file(GLOB_RECURSE files FOLLOW_SYMLINKS LIST_DIRECTORIES false "${stage}${prefix}/*")
  list(FILTER files EXCLUDE REGEX "/(users-own-tool|libother\\.so\\.3)$")
  list(LENGTH files n)
  set(${out} ${n} PARENT_SCOPE)
endfunction()
function(expect_kept what)
  foreach(file IN LISTS users ARGN)
    if(NOT EXISTS "${file}")
      fail("${what}: removed ${file}, which the install did not write")
    endif()
  endforeach()
  set(tool_failed "${tool_failed}" PARENT_SCOPE)
endfunction()

uninstall_with("")
if(rc EQUAL 0 OR NOT o MATCHES "nothing to uninstall")
  fail("uninstall before any install did not say there is nothing to uninstall:\n${o}")
endif()

# Each case: the DESTDIR and the --prefix spelling to install with, the DESTDIR to
# uninstall with, the stage the files land in, and what uninstall must say when it
# refuses ("" when it must remove the install). The prefix as --prefix spells it, with
# "//", "/." or a trailing "/", is the configured one, which the manifest then lists in
# that spelling. "<backslash>" stands for a "\", which CMake's install takes as a "/" in
# DESTDIR, and so does uninstall.
set(stage "${WORK_DIR}/stage")
# A blank before "д" makes the bytes 20 d0, whose hex holds "0d" across two bytes.
string(ASCII 208 180 de)
set(odd_stage "${WORK_DIR}/st ${e_acute} ${de}")
set(cases
  "into the prefix|||||"
  "into the prefix, spelt with a trailing /||${prefix}/|||"
  "into the prefix, spelt with // and /.||${prefix}//./|||"
  "staged|${stage}||${stage}|${stage}|"
  "staged, DESTDIR spelt with //, /. and a trailing /|${stage}//./||${stage}|${stage}|"
  "staged, uninstalled with the DESTDIR spelt with a trailing /|${stage}||${stage}/|${stage}|"
  "staged into a folder with blanks, é and д|${odd_stage}||${odd_stage}|${odd_stage}|"
  "staged with a relative DESTDIR|stage||${stage}|${stage}|"
  "staged, DESTDIR spelt with a backslash for a /|${WORK_DIR}<backslash>stage||${stage}|${stage}|"
  "staged, uninstalled with the DESTDIR spelt with a backslash, // and /.|${stage}||${WORK_DIR}//.<backslash>stage|${stage}|"
  "staged, uninstalled with a DESTDIR holding /../|${stage}||${stage}/../stage|${stage}|holds a '..' component"
  "staged, uninstalled with a DESTDIR holding <backslash>..<backslash>|${stage}||${stage}<backslash>..<backslash>stage|${stage}|holds a '..' component"
  "staged, uninstalled with a relative DESTDIR|${stage}||stage|${stage}|the relative DESTDIR 'stage'"
  "staged, uninstalled without DESTDIR|${stage}|||${stage}|was staged with DESTDIR=${stage}: run"
  "into the prefix, uninstalled with a DESTDIR|||${stage}||was not staged")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 what)
  list(GET case 1 install_dest)
  list(GET case 2 prefix_arg)
  list(GET case 3 uninstall_dest)
  list(GET case 4 dest)
  list(GET case 5 refusal)
  foreach(variable IN ITEMS what install_dest uninstall_dest)
    string(REPLACE "<backslash>" "\\" ${variable} "${${variable}}")
  endforeach()
  set(prefix_args "")
  if(NOT prefix_arg STREQUAL "")
    set(prefix_args --prefix "${prefix_arg}")
  endif()
  install_with("${install_dest}" ${prefix_args})
  installed_count("${dest}" before)
  if(before LESS 7)
    fail("${what}: the install put only ${before} files in place")
  endif()
  # The record is written beside itself and renamed into place, whole.
  if(EXISTS "${record}.new")
    fail("${what}: the install left ${record}.new beside its record")
  endif()
  uninstall_with("${uninstall_dest}")
  installed_count("${dest}" after)
  if(refusal STREQUAL "")
    if(NOT rc EQUAL 0 OR NOT after EQUAL 0)
      fail("${what}: uninstall gave ${rc} and left ${after} of ${before} files:\n${o}")
    endif()
  else()
    string(FIND "${o}" "${refusal}" at)
    if(rc EQUAL 0 OR at EQUAL -1 OR NOT after EQUAL before)
      fail("${what}: uninstall gave ${rc}, left ${after} of ${before} files and did not "
           "say '${refusal}':\n${o}")
    endif()
    uninstall_with("${dest}")
  endif()
  expect_kept("${what}")
endforeach()

# Once the files are gone, another uninstall has nothing to remove, and says so.
uninstall_with("")
if(rc EQUAL 0 OR NOT o MATCHES "none of the 12 files of the last install is there")
  fail("uninstall with every file gone did not fail saying so:\n${o}")
endif()

# What can change between the install and the uninstall, each after a fresh install
# staged in T: a line added to the manifest (with the user's file it names made in T), a
# line taken out, a line added to the record, a folder on the way moved and replaced by a
# link to it (so the files are all still there, through the link), a file's content, or a
# link made at install that leads elsewhere now. Each case: what, the change, the path it
# concerns ("<semicolon>" for a semicolon), and what uninstall says; it must remove nothing at all.
set(t "${WORK_DIR}/t")
set(moved "${WORK_DIR}/moved")
string(REGEX MATCH "^/[^/]+" top "${prefix}")
set(linked "is a symbolic link, which it was not when the install wrote its files")
set(cases
  "a line outside the prefix|line|${WORK_DIR}/victim|${t}${WORK_DIR}/victim: the install did not record it"
  "a line below the prefix that the install did not write|line|${prefix}/lib/libother.so.3|${t}${prefix}/lib/libother.so.3: the install did not record it"
  "a line below the prefix by its spelling alone|line|${prefix}/bin/../../victim|${t}${prefix}/bin/../../victim: the install did not record it"
  "a line holding a semicolon|line|${prefix}/bin/tolvane-config<semicolon>${WORK_DIR}/victim|tolvane-config<semicolon>${WORK_DIR}/victim: it holds a '<semicolon>'"
  "a line taken out|drop|${prefix}/share/man/man1/tolvane-config.1|does not list ${t}${prefix}/share/man/man1/tolvane-config.1, which the install recorded"
  "a line added to the record alone|record|${prefix}/lib/libother.so.3|does not list ${t}${prefix}/lib/libother.so.3, which the install recorded"
  "a record cut short|cut||is not a record that the install writes"
  "a carriage return before a line end in the record|cr||is not a record that the install writes (it holds a carriage return)"
  "the record naming a manifest outside the build folder|manifest|../install_manifest.txt|is not a record that the install writes (line 4: no manifest)"
  "the record naming a manifest by a path that leaves the build folder|manifest|install_manifest_x/../../install_manifest.txt|is not a record that the install writes (line 4: no manifest)"
  "the first folder below DESTDIR linked|link|${top}|${t}${top} ${linked}"
  "the prefix linked|link|${prefix}|${t}${prefix} ${linked}"
  "a folder below the prefix linked|link|${prefix}/lib/cmake|${t}${prefix}/lib/cmake ${linked}"
  "the file's own folder linked|link|${prefix}/lib/cmake/Tolvane|${t}${prefix}/lib/cmake/Tolvane ${linked}"
  "a file's content changed, its size kept|content|${prefix}/lib/cmake/Tolvane/TolvaneValues.data|Keeping ${t}${prefix}/lib/cmake/Tolvane/TolvaneValues.data: its content is not what the install wrote"
  "a file grown|grow|${prefix}/lib/pkgconfig/tolvane.pc|Keeping ${t}${prefix}/lib/pkgconfig/tolvane.pc: it holds"
  "a file replaced by a link to a copy|swap|${prefix}/bin/tolvane-config|Keeping ${t}${prefix}/bin/tolvane-config: it is a symbolic link now"
  "a link of the install's time leads elsewhere|relink|${prefix}/lib|${t}${prefix}/lib is a symbolic link, which now leads to")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 what)
  list(GET case 1 change)
  list(GET case 2 path)
  list(GET case 3 said)
  string(REPLACE "<semicolon>" ";" path "${path}")
  string(REPLACE "<semicolon>" ";" said "${said}")
  string(REPLACE "<semicolon>" ";" what "${what}")
  file(REMOVE_RECURSE "${t}" "${moved}")
  set(kept "")
  if(change STREQUAL "relink")
    # The folder is a link at install, which is fine while it leads where it led.
    file(MAKE_DIRECTORY "${moved}/first" "${t}${prefix}")
    file(CREATE_LINK "${moved}/first" "${t}${path}" SYMBOLIC)
  endif()
  install_with("${t}")
  if(change STREQUAL "line")
    # The user's file that the line names, or, for a line split at ";", its second part.
    string(REGEX REPLACE "^.*;" "" own "${path}")
    file(WRITE "${t}${own}" "a user's file\n")
    list(APPEND kept "${t}${own}")
    file(APPEND "${manifest}" "\n${path}\n")
  elseif(change STREQUAL "drop")
    file(READ "${manifest}" text)
    string(REPLACE "${path}\n" "" text "${text}")
    file(WRITE "${manifest}" "${text}")
  elseif(change STREQUAL "record")
    file(WRITE "${t}${path}" "ab\n")
    list(APPEND kept "${t}${path}")
    string(SHA256 hash "ab\n")
    string(LENGTH "${prefix}/" length)
    string(SUBSTRING "${path}" ${length} -1 relative)
    file(APPEND "${record}" "file regular 3 ${hash} ${relative}\n")
  elseif(change STREQUAL "cut")
    file(READ "${record}" text)
    string(REGEX REPLACE "[^\n]*\n$" "file regular 12" text "${text}")
    file(WRITE "${record}" "${text}")
  elseif(change STREQUAL "cr")
    # file(READ) would take "\r\n" for "\n", and the DESTDIR for the one uninstall is given.
    file(READ "${record}" text)
    string(REPLACE "\ndestdir ${t}\n" "\ndestdir ${t}\r\n" text "${text}")
    file(WRITE "${record}" "${text}")
  elseif(change STREQUAL "manifest")
    file(READ "${record}" text)
    string(REPLACE "\nmanifest install_manifest.txt\n" "\nmanifest ${path}\n" text "${text}")
    file(WRITE "${record}" "${text}")
  elseif(change STREQUAL "link")
    file(RENAME "${t}${path}" "${moved}")
    file(CREATE_LINK "${moved}" "${t}${path}" SYMBOLIC)
  elseif(change STREQUAL "content")
    file(READ "${t}${path}" text)
    string(REPLACE "palvern" "Palvern" text "${text}")
    file(WRITE "${t}${path}" "${text}")
  elseif(change STREQUAL "grow")
    file(APPEND "${t}${path}" "# and a line\n")
  elseif(change STREQUAL "swap")
    file(RENAME "${t}${path}" "${WORK_DIR}/tool-copy")
    file(CREATE_LINK "${WORK_DIR}/tool-copy" "${t}${path}" SYMBOLIC)
  elseif(change STREQUAL "relink")
    file(COPY "${moved}/first/" DESTINATION "${moved}/copy")
    file(REMOVE "${t}${path}")
    file(CREATE_LINK "${moved}/copy" "${t}${path}" SYMBOLIC)
  endif()
  installed_count("${t}" before)
  uninstall_with("${t}")
  installed_count("${t}" after)
  string(FIND "${o}" "${said}" at)
  if(rc EQUAL 0 OR at EQUAL -1 OR NOT o MATCHES "nothing was removed" OR
     NOT after EQUAL before OR before LESS 7)
    fail("${what}: uninstall gave ${rc} and kept ${after} of ${before} files, and did not "
         "say '${said}' and that nothing was removed:\n${o}")
  endif()
  if(change STREQUAL "relink")
    file(GLOB_RECURSE first "${moved}/first/*")
    list(LENGTH first first)
    # The six files below lib: tolvane.pc, the CMake package and the values.
    if(NOT first EQUAL 6)
      fail("${what}: uninstall left ${first} of the 6 files where the link first led")
    endif()
  endif()
  expect_kept("${what}" ${kept})
endforeach()

# A link that was there at install and still leads where it did is the way the install
# went: uninstall removes through it.
file(REMOVE_RECURSE "${t}" "${moved}")
file(MAKE_DIRECTORY "${moved}" "${t}${prefix}")
file(CREATE_LINK "${moved}" "${t}${prefix}/lib" SYMBOLIC)
install_with("${t}")
uninstall_with("${t}")
installed_count("${t}" after)
if(NOT rc EQUAL 0 OR NOT after EQUAL 0)
  fail("a link there at install: uninstall gave ${rc} and left ${after} files:\n${o}")
endif()
expect_kept("a link there at install")

# A relocatable build installs wherever --prefix says, and its uninstall follows: a prefix
# relative to the folder cmake --install runs in, with or without a trailing "/", one
# with "é", one spelt with "//" and "/.". A prefix with a ";" installs nothing: CMake's
# list of the installed files would split their paths there, and "/opt/tree;" once made
# the uninstall reach for every absolute path below DESTDIR.
set(build "${WORK_DIR}/relocatable")
configure_and_build("${build}" -DTOLVANE_RELOCATABLE=ON "-DCMAKE_INSTALL_PREFIX=/opt/tv")
foreach(case IN ITEMS "tree|${WORK_DIR}/tree" "tree/|${WORK_DIR}/tree"
                      "${WORK_DIR}/caf${e_acute}-moved|${WORK_DIR}/caf${e_acute}-moved"
                      "${WORK_DIR}/two//x/.|${WORK_DIR}/two/x")
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 prefix_arg)
  list(GET case 1 prefix)
  install_with("" --prefix "${prefix_arg}")
  installed_count("" before)
  uninstall_with("")
  installed_count("" after)
  if(NOT before EQUAL 7 OR NOT rc EQUAL 0 OR NOT after EQUAL 0)
    fail("relocatable, --prefix '${prefix_arg}': the install put ${before} files in place, "
         "and uninstall gave ${rc} and left ${after}:\n${o}")
  endif()
endforeach()
set(prefix "${WORK_DIR}/tree")
file(REMOVE_RECURSE "${t}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "DESTDIR=${t}"
                        "${CMAKE_COMMAND}" --install "${build}" --prefix "${prefix}\\;"
                WORKING_DIRECTORY "${WORK_DIR}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE o ERROR_VARIABLE o)
file(GLOB_RECURSE installed "${t}/*")
string(REGEX REPLACE "[ \n]+" " " o "${o}")
string(FIND "${o}" "cannot install into '${prefix}" at)
if(rc EQUAL 0 OR at EQUAL -1 OR NOT installed STREQUAL "")
  fail("relocatable, --prefix '${prefix};': install gave ${rc}, put '${installed}' in "
       "place and did not refuse it:\n${o}")
endif()
finish_test()
