# SPDX-License-Identifier: BSD-2-Clause
# A relocatable tree whose root and longest reported path below it make exactly the
# 4,095 bytes that Linux opens is answered for, by the tool and the CMake package; one
# byte deeper, both refuse, saying why. The configuration folder is given a long name, so
# that its paths are longer than the tree's own files, which must still be reachable one
# byte past the limit.
include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")

set(confdir_name "etc/tolvane-configuration-folder-with-a-long-name")
install_relocatable("${WORK_DIR}/orig" /srv/tv "-DTOLVANE_CONFDIR=/srv/tv/${confdir_name}")
# The longest path below the root: "/<confdir>/authdaemonrc".
string(LENGTH "/${confdir_name}/authdaemonrc" rest)
math(EXPR at_limit "4095 - ${rest}")

foreach(extra IN ITEMS 0 1)
  math(EXPR length "${at_limit} + ${extra}")
  # A root of exactly LENGTH bytes: folders of up to 200 bytes below this test's folder.
  set(root "${WORK_DIR}/${extra}")
  string(LENGTH "${root}" have)
  while(have LESS length)
    math(EXPR need "${length} - ${have} - 1")
    if(need GREATER 200)
      set(need 200)
    endif()
    string(REPEAT "d" ${need} name)
    string(APPEND root "/${name}")
    string(LENGTH "${root}" have)
  endwhile()
  file(MAKE_DIRECTORY "${root}")
  run_checked("copying the tree to a root of ${length} bytes" cp -a "${WORK_DIR}/orig/tree/."
              "${root}/")

  run_tool("${root}/bin/tolvane-config" account --configfiles)
  run_checked("find_package(Tolvane) at a root of ${length} bytes" "${CMAKE_COMMAND}"
    -S "${CMAKE_CURRENT_LIST_DIR}/find" -B "${WORK_DIR}/find${extra}" -G "${GENERATOR}"
    "-DTolvane_DIR=${root}/lib/cmake/Tolvane" "-DVALUES=${WORK_DIR}/found${extra}")
  file(STRINGS "${WORK_DIR}/found${extra}" found REGEX "^(found|message|authdaemonrc)=")
  if(extra EQUAL 0)
    string(REGEX MATCH "authdaemonrc=[^\n]*" answered "${out}")
    expect("the tool at the limit" "${answered}|${status}"
           "authdaemonrc=${root}/${confdir_name}/authdaemonrc|0")
    expect("the package at the limit" "${found}"
           "found=1;message=;authdaemonrc=${root}/${confdir_name}/authdaemonrc")
  else()
    set(why "makes a path longer than the 4,095 bytes that Linux opens")
    string(FIND "${err}" "${why}" at)
    if(NOT status EQUAL 1 OR at EQUAL -1)
      fail("the tool one byte past the limit (${status}) does not say '${why}':\n${err}")
    endif()
    string(FIND "${found}" "${why}" at)
    if(NOT found MATCHES "^found=(0|FALSE);" OR at EQUAL -1)
      fail("the package one byte past the limit does not say '${why}':\n${found}")
    endif()
  endif()
endforeach()
finish_test()
