# SPDX-License-Identifier: BSD-2-Clause
# A library directory outside the prefix is where Tolvane::Tolvane links, however the
# package is reached: the package's own place says nothing of a folder outside the
# prefix. Here it is reached through a link four folders deep, which makes the prefix it
# finds from where it lies another folder than the install's.

include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")

set(prefix "${WORK_DIR}/prefix")
configure_and_build("${WORK_DIR}/build" "-DCMAKE_INSTALL_PREFIX=${prefix}"
                    -DTOLVANE_LIBDIR=/opt/tvlib)
run_checked("cmake --install" "${CMAKE_COMMAND}" --install "${WORK_DIR}/build")
file(MAKE_DIRECTORY "${WORK_DIR}/l1/l2/l3")
file(CREATE_LINK "${prefix}/lib/cmake/Tolvane" "${WORK_DIR}/l1/l2/l3/l4" SYMBOLIC)

file(WRITE "${WORK_DIR}/consumer/CMakeLists.txt" "cmake_minimum_required(VERSION 3.25)
project(outside_libdir NONE)
find_package(Tolvane REQUIRED)
get_target_property(link Tolvane::Tolvane INTERFACE_LINK_DIRECTORIES)
file(WRITE \"\${CMAKE_BINARY_DIR}/found.txt\" \"\${link}|\${Tolvane_LIBDIR}\")
")
foreach(way IN ITEMS "${prefix}/lib/cmake/Tolvane" "${WORK_DIR}/l1/l2/l3/l4")
  file(REMOVE_RECURSE "${WORK_DIR}/consumer/build")
  run_checked("find_package(Tolvane) through ${way}" "${CMAKE_COMMAND}"
              -S "${WORK_DIR}/consumer" -B "${WORK_DIR}/consumer/build" "-DTolvane_DIR=${way}")
  expect_file_text("the link directory through ${way}" "${WORK_DIR}/consumer/build/found.txt"
                   "/opt/tvlib|/opt/tvlib")
endforeach()

finish_test()
