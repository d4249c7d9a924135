# SPDX-License-Identifier: BSD-2-Clause
# The uninstall target removes exactly what `cmake --install` put in place, into a prefix
# or staged with DESTDIR, and nothing else: not a user's file beside the install or at a
# shorter spelling of a non-ASCII prefix, not a line added to the manifest. A DESTDIR that
# is not the install's, a tampered manifest and an install whose files are gone all fail,
# say why and remove nothing.
include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")

# A prefix whose name ends in "é": a reader that split the manifest at bytes above 127
# would take ".../caf" for a file of the install.
string(ASCII 195 169 e_acute)
set(prefix "${WORK_DIR}/caf${e_acute}")
set(build "${WORK_DIR}/build")
# The library directory, which only ASCII may name, lies elsewhere.
configure_and_build("${build}" "-DCMAKE_INSTALL_PREFIX=${prefix}"
                    "-DTOLVANE_LIBDIR=${WORK_DIR}/library")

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
  run_checked("cmake --install with DESTDIR '${destdir}'" "${CMAKE_COMMAND}" -E env
              "DESTDIR=${destdir}" "${CMAKE_COMMAND}" --install "${build}"
              WORKING_DIRECTORY "${WORK_DIR}")
endfunction()
# The installed files below STAGE, and the user's files that are still there.
function(installed_count stage out)
  file(GLOB_RECURSE files LIST_DIRECTORIES false "${stage}${prefix}/*")
  list(FILTER files EXCLUDE REGEX "/users-own-tool$")
  list(LENGTH files n)
  set(${out} ${n} PARENT_SCOPE)
endfunction()
function(expect_users_files what)
  foreach(file IN LISTS users)
    if(NOT EXISTS "${file}")
      fail("${what}: removed the user's ${file}")
    endif()
  endforeach()
  set(tool_failed "${tool_failed}" PARENT_SCOPE)
endfunction()

uninstall_with("")
if(rc EQUAL 0 OR NOT o MATCHES "nothing to uninstall")
  fail("uninstall before any install did not say there is nothing to uninstall:\n${o}")
endif()

# Each case: the DESTDIR to install with, the one to uninstall with, and what uninstall
# must say when it refuses ("" when it must remove the install).
set(stage "${WORK_DIR}/stage")
set(cases
  "into the prefix|||"
  "staged|${stage}|${stage}|"
  "staged, uninstalled with the DESTDIR spelt with a trailing /|${stage}|${stage}/|"
  "staged with a relative DESTDIR|stage|${stage}|"
  "staged, uninstalled with a relative DESTDIR|${stage}|stage|the relative DESTDIR 'stage'"
  "staged, uninstalled without DESTDIR|${stage}||was staged with DESTDIR=${stage}: run"
  "into the prefix, uninstalled with a DESTDIR||${stage}|was not staged")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 what)
  list(GET case 1 install_dest)
  list(GET case 2 uninstall_dest)
  list(GET case 3 refusal)
  set(dest "${install_dest}")
  if(dest STREQUAL "stage")
    set(dest "${stage}")
  endif()
  install_with("${install_dest}")
  installed_count("${dest}" before)
  if(before LESS 7)
    fail("${what}: the install put only ${before} files in place")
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
  expect_users_files("${what}")
endforeach()

# Once the files are gone, another uninstall has nothing to remove, and says so.
uninstall_with("")
if(rc EQUAL 0 OR NOT o MATCHES "none of the 7 files of the last install is there")
  fail("uninstall with every file gone did not fail saying so:\n${o}")
endif()

# A manifest with lines the install did not write: outside the prefix, and below it only
# by its spelling. Nothing at all is removed.
install_with("")
file(APPEND "${build}/install_manifest.txt"
     "\n${WORK_DIR}/victim\n${prefix}/bin/../../victim\n")
uninstall_with("")
installed_count("" after)
foreach(line IN ITEMS "Refusing to remove ${WORK_DIR}/victim: it does not lie below"
                      "Refusing to remove ${prefix}/bin/../../victim: it has a '.', '..'")
  string(FIND "${o}" "${line}" at)
  if(at EQUAL -1)
    fail("a tampered manifest: uninstall did not say '${line}':\n${o}")
  endif()
endforeach()
if(rc EQUAL 0 OR after LESS 7)
  fail("a tampered manifest: uninstall gave ${rc} and left ${after} files:\n${o}")
endif()
expect_users_files("a tampered manifest")
finish_test()
