# SPDX-License-Identifier: BSD-2-Clause
# A place that the install could not put its files into by their spelling, or could not
# record exactly, is refused before anything is installed: a ".." component in the prefix
# or DESTDIR (after a symbolic link, ".." leads up from where the link points, so the
# files would land elsewhere than the spelling says, while the tool reports the
# spelling), and a ";" or a line break, at which CMake's list of installed files splits.
# A DESTDIR is checked with each "\" a "/", as CMake installs into it; a prefix with a
# "\" is refused, at configure and at install.
# Configure refuses ".." in the prefix and the staging prefix however the command line
# spells it, plain -D included, which CMake would otherwise collapse before the project
# sees it.
include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")

set(build "${WORK_DIR}/build")
configure_and_build("${build}" "-DCMAKE_INSTALL_PREFIX=${WORK_DIR}/inst/fixed")
# inst/lnk leads to elsewhere/deep, so inst/lnk/../fixed is elsewhere/fixed.
file(MAKE_DIRECTORY "${WORK_DIR}/elsewhere/deep" "${WORK_DIR}/inst")
file(CREATE_LINK "${WORK_DIR}/elsewhere/deep" "${WORK_DIR}/inst/lnk" SYMBOLIC)

# what | --prefix | DESTDIR; "<semicolon>" stands for ";", "<newline>" for a line break
# and "<backslash>" for a "\", which CMake's install takes as a "/" in DESTDIR.
foreach(case IN ITEMS "--prefix|${WORK_DIR}/inst/lnk/../fixed|"
                      "DESTDIR||${WORK_DIR}/inst/lnk/../stage"
                      "DESTDIR, relative||stage/.."
                      "DESTDIR ending in /..||${WORK_DIR}/inst/lnk/.."
                      "DESTDIR with //, /. and /../||${WORK_DIR}//inst/./lnk/..//stage"
                      "DESTDIR with <backslash>..<backslash>||${WORK_DIR}/inst/lnk<backslash>..<backslash>stage"
                      "DESTDIR ending in <backslash>..||${WORK_DIR}/inst/lnk<backslash>.."
                      "DESTDIR with /..<backslash>||${WORK_DIR}/inst/lnk/..<backslash>stage"
                      "--prefix with a <backslash>|${WORK_DIR}/inst<backslash>fixed|"
                      "--prefix with <backslash>..<backslash>|${WORK_DIR}/inst/lnk<backslash>..<backslash>fixed|"
                      "--prefix with a semicolon|${WORK_DIR}/inst/fixed<semicolon>|"
                      "--prefix with a semicolon and more|${WORK_DIR}/inst/fixed<semicolon>/bin|"
                      "DESTDIR with a semicolon||${WORK_DIR}/stage<semicolon>"
                      "DESTDIR with a line break||${WORK_DIR}/stage<newline>x")
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 what)
  list(GET case 1 prefix)
  list(GET case 2 destdir)
  foreach(variable IN ITEMS what prefix destdir)
    string(REPLACE "<semicolon>" ";" ${variable} "${${variable}}")
    string(REPLACE "<newline>" "\n" ${variable} "${${variable}}")
    string(REPLACE "<backslash>" "\\" ${variable} "${${variable}}")
  endforeach()
  set(prefix_args "")
  if(NOT prefix STREQUAL "")
    # Kept one argument when the list of arguments is expanded.
    string(REPLACE ";" "\\;" escaped "${prefix}")
    set(prefix_args --prefix "${escaped}")
    set(place "${prefix}")
  else()
    set(place "${destdir}")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env "DESTDIR=${destdir}"
                          "${CMAKE_COMMAND}" --install "${build}" ${prefix_args}
                  WORKING_DIRECTORY "${WORK_DIR}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE o ERROR_VARIABLE e)
  string(REGEX REPLACE "[ \n]+" " " said "${e}")
  string(REGEX REPLACE "[ \n]+" " " place "${place}")
  string(FIND "${said}" "cannot install into '${place}' given as" at)
  if(rc EQUAL 0 OR at EQUAL -1)
    fail("${what}: not refused with its reason (${rc}):\n${e}")
  endif()
  # Nothing anywhere in the test's folder but the build and the folders made above.
  file(GLOB_RECURSE installed "${WORK_DIR}/*")
  list(FILTER installed EXCLUDE REGEX "^${WORK_DIR}/build/")
  list(REMOVE_ITEM installed "${WORK_DIR}/inst/lnk")
  if(NOT installed STREQUAL "")
    fail("${what}: files were installed before the refusal: ${installed}")
  endif()
endforeach()

# Configure: SETTING => the words that must stop it.
set(refusal "holds a '..' component, which readers resolve in different ways")
set(split "holds a '<semicolon>' or a line break, at which the install's list of the files")
set(backslash "holds a '\\', which CMake's install turns into '/'")
foreach(row IN ITEMS
    "CMAKE_INSTALL_PREFIX=/x/y/../p => CMAKE_INSTALL_PREFIX ${refusal}"
    "CMAKE_INSTALL_PREFIX=/x/y/.. => CMAKE_INSTALL_PREFIX ${refusal}"
    "CMAKE_INSTALL_PREFIX=rel/../p => CMAKE_INSTALL_PREFIX ${refusal}"
    "CMAKE_INSTALL_PREFIX:PATH=/x/y/../p => CMAKE_INSTALL_PREFIX ${refusal}"
    "CMAKE_INSTALL_PREFIX:STRING=/x/y/../p => CMAKE_INSTALL_PREFIX ${refusal}"
    "CMAKE_STAGING_PREFIX=/s/t/../u => CMAKE_STAGING_PREFIX ${refusal}"
    "CMAKE_INSTALL_PREFIX=/opt/tree\\<semicolon> => CMAKE_INSTALL_PREFIX ${split}"
    "CMAKE_STAGING_PREFIX=/s/t\\<semicolon> => CMAKE_STAGING_PREFIX ${split}"
    "CMAKE_INSTALL_PREFIX=/x<backslash>p => CMAKE_INSTALL_PREFIX ${backslash}"
    "CMAKE_STAGING_PREFIX=/s/t<backslash>..<backslash>u => CMAKE_STAGING_PREFIX ${backslash}")
  string(REPLACE "<semicolon>" ";" row "${row}")
  string(REPLACE "<backslash>" "\\" row "${row}")
  string(FIND "${row}" " => " at)
  string(SUBSTRING "${row}" 0 ${at} setting)
  math(EXPR at "${at} + 4")
  string(SUBSTRING "${row}" ${at} -1 reason)
  expect_refused("${WORK_DIR}/configure" "${setting}" "${reason}")
endforeach()
# A configured tree given the plain spelling once more: CMake takes the value as untyped
# again, and would collapse it as on the first configure.
configure("${build}" "-DCMAKE_INSTALL_PREFIX=/x/y/../p")
string(REGEX REPLACE "[ \n]+" " " said "${configure_log}")
string(FIND "${said}" "CMAKE_INSTALL_PREFIX ${refusal}" at)
if(configure_rc EQUAL 0 OR at EQUAL -1)
  fail("a plain -DCMAKE_INSTALL_PREFIX=/x/y/../p in a configured tree was not refused:\n"
       "${configure_log}")
endif()
finish_test()
