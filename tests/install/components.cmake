# SPDX-License-Identifier: BSD-2-Clause
# Installs of a part: a component that holds none of this project's files installs
# without a word and leaves the last install's record as it was, so uninstall still
# removes that install; the component that holds them (Unspecified) is uninstalled by
# the manifest CMake wrote for it. A second install into another place replaces the
# record, says so, and uninstall then removes that one. Built as a part of another
# project, every component of the parent installs, and uninstall refuses, saying why,
# and removes nothing.
include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")
include("${SOURCE_DIR}/cmake/literal.cmake")

set(prefix "${WORK_DIR}/prefix")
set(build "${WORK_DIR}/build")
configure_and_build("${build}" "-DCMAKE_INSTALL_PREFIX=${prefix}")

# Sets rc and o (blanks and line ends folded) in the caller.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE o ERROR_VARIABLE o)
  string(REGEX REPLACE "[ \n]+" " " o "${o}")
  set(rc "${rc}" PARENT_SCOPE)
  set(o "${o}" PARENT_SCOPE)
endfunction()
function(installed_count place out)
  file(GLOB_RECURSE files LIST_DIRECTORIES false "${place}/*")
  list(LENGTH files n)
  set(${out} ${n} PARENT_SCOPE)
endfunction()
# Installs into DESTDIR STAGE with ARGN; expects COUNT files below STAGE's prefix after.
function(install_expect what stage count)
  run("${CMAKE_COMMAND}" -E env "DESTDIR=${stage}" "${CMAKE_COMMAND}" --install "${build}"
      ${ARGN})
  installed_count("${stage}${prefix}" n)
  if(NOT rc EQUAL 0 OR NOT n EQUAL count)
    fail("${what}: install gave ${rc} and left ${n} files, not ${count}:\n${o}")
  endif()
  set(o "${o}" PARENT_SCOPE)
  set(tool_failed "${tool_failed}" PARENT_SCOPE)
endfunction()
# Uninstalls with DESTDIR STAGE; expects status 0 and no file left below it, or, with
# SAID, a refusal saying it and COUNT files kept.
function(uninstall_expect what stage count said)
  run("${CMAKE_COMMAND}" -E env "DESTDIR=${stage}" "${CMAKE_COMMAND}" --build "${build}"
      --target uninstall)
  installed_count("${stage}${prefix}" n)
  if(said STREQUAL "")
    if(NOT rc EQUAL 0 OR NOT n EQUAL 0)
      fail("${what}: uninstall gave ${rc} and left ${n} files:\n${o}")
    endif()
  else()
    string(FIND "${o}" "${said}" at)
    if(rc EQUAL 0 OR at EQUAL -1 OR NOT n EQUAL count)
      fail("${what}: uninstall gave ${rc}, left ${n} of ${count} files and did not say "
           "'${said}':\n${o}")
    endif()
  endif()
  set(tool_failed "${tool_failed}" PARENT_SCOPE)
endfunction()

set(a "${WORK_DIR}/a")
set(b "${WORK_DIR}/b")
# How many files a whole install holds, from one into a stage of its own; its record and
# manifests are removed again, so the rows below start from a build never installed.
set(whole_stage "${WORK_DIR}/whole")
run("${CMAKE_COMMAND}" -E env "DESTDIR=${whole_stage}" "${CMAKE_COMMAND}" --install "${build}")
installed_count("${whole_stage}${prefix}" all)
file(GLOB records "${build}/install_record.txt" "${build}/install_manifest*.txt")
if(NOT rc EQUAL 0 OR all LESS 7 OR records STREQUAL "")
  fail("a whole install gave ${rc}, ${all} files and no record:\n${o}")
endif()
file(REMOVE ${records})
install_expect("a component holding none of the files, first" "${a}" 0 --component Runtime)
uninstall_expect("after it" "${a}" 0 "nothing to uninstall")
install_expect("the component holding the files" "${a}" ${all} --component Unspecified)
install_expect("a component holding none of the files, after it" "${a}" ${all} --component docs)
uninstall_expect("the Unspecified component's install" "${a}" 0 "")

install_expect("a whole install" "${a}" ${all})
install_expect("a second install into another place" "${b}" ${all})
string(FIND "${o}" "The last install, into '${a}${prefix}', is no longer recorded" at)
if(at EQUAL -1)
  fail("the second install did not say that the first is no longer recorded:\n${o}")
endif()
uninstall_expect("the first install's place" "${a}" ${all} "was staged with DESTDIR=${b}")
uninstall_expect("the second install's place" "${b}" 0 "")

# A parent project with a component of its own.
set(parent "${WORK_DIR}/parent")
file(WRITE "${parent}/README" "the parent's\n")
tolvane_cmake_literal(source "${SOURCE_DIR}")
file(WRITE "${parent}/CMakeLists.txt" "cmake_minimum_required(VERSION 3.25)
project(parent NONE)
add_subdirectory(${source} tolvane)
install(FILES README DESTINATION share/doc/parent COMPONENT docs)
")
set(build "${WORK_DIR}/parent-build")
run("${CMAKE_COMMAND}" -S "${parent}" -B "${build}" -G "${GENERATOR}"
    "-DCMAKE_CXX_COMPILER=${CXX}" -DBUILD_TESTING=OFF "-DCMAKE_INSTALL_PREFIX=${prefix}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the parent project did not configure:\n${o}")
endif()
run_checked("the parent's build" "${CMAKE_COMMAND}" --build "${build}")
set(c "${WORK_DIR}/c")
install_expect("the parent's docs component" "${c}" 1 --component docs)
math(EXPR with_parent "${all} + 1")
install_expect("the parent's whole install" "${c}" ${with_parent})
uninstall_expect("a part of the parent" "${c}" ${with_parent}
                 "this build is a part of the project in '${parent}'")
finish_test()
