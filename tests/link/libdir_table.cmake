# SPDX-License-Identifier: BSD-2-Clause
# Every library directory configure accepts links and runs through both README
# fragments; every other one is refused with a message that names the byte. Each row
# is a directory below this test's folder and what must happen to it.

include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")

string(ASCII 195 182 o_umlaut)
set(rows
  "/plain/lib|links" "/odd@2=x~y+z_w.v-u|links" "/a,b|holds ','" "/a:b|holds ':'"
  "/it's|holds '''" "/q\"x|holds '\"'" "/b\\s|holds '\\'" "/a*|holds '*'"
  "/what?|holds '?'" "/a$b|holds '$'" "/a%b|holds '%'"
  "/a&b|holds '&'" "/a(b|holds '('" "/a`b|holds '`'" "/a<b|holds '<'"
  "/my lib|holds white space" "/t${o_umlaut}l|holds a byte above 127"
  # Last: an open bracket in a CMake list keeps the rows after it from splitting.
  "/[ab]|holds '['")
foreach(row IN LISTS rows)
  string(FIND "${row}" "|" bar REVERSE)
  string(SUBSTRING "${row}" 0 ${bar} dir)
  math(EXPR bar "${bar} + 1")
  string(SUBSTRING "${row}" ${bar} -1 outcome)
  string(MD5 name "${dir}")
  set(case_dir "${WORK_DIR}/${name}")
  if(outcome STREQUAL "links")
    build_link_tool("${case_dir}/tool" "${case_dir}${dir}")
    link_with_shell_fragment("${case_dir}/tool" "${case_dir}/shell")
    link_with_cmake_fragment("${case_dir}/tool" "${case_dir}/cmake")
  else()
    expect_refused("${case_dir}" "TOLVANE_LIBDIR=${case_dir}${dir}" "TOLVANE_LIBDIR ${outcome}")
  endif()
endforeach()

finish_test()
