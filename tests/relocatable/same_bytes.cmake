# SPDX-License-Identifier: BSD-2-Clause
# Two relocatable builds of the same source, configured for two prefixes and installed
# with --prefix into one place each, install the same bytes, and no installed file holds
# either configure-time prefix, in any spelling (the manual writes "-" as "\-"). A fixed
# build still refuses --prefix; that is tested with the other install tests.

include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")

set(first "/srv/first-prefix/tolvane")
set(second "/home/conan-test/p/tolvane-0.73.2")
configure_and_build("${WORK_DIR}/a" -DCMAKE_BUILD_TYPE=Release -DTOLVANE_RELOCATABLE=ON
                    "-DCMAKE_INSTALL_PREFIX=${first}")
configure_and_build("${WORK_DIR}/b" -DCMAKE_BUILD_TYPE=Release -DTOLVANE_RELOCATABLE=ON
                    "-DCMAKE_INSTALL_PREFIX=${second}")
foreach(tree IN ITEMS a b)
  run_checked("cmake --install --prefix" "${CMAKE_COMMAND}" --install "${WORK_DIR}/${tree}"
              --prefix "${WORK_DIR}/${tree}_installed")
endforeach()

file(GLOB_RECURSE files RELATIVE "${WORK_DIR}/a_installed" "${WORK_DIR}/a_installed/*")
file(GLOB_RECURSE other RELATIVE "${WORK_DIR}/b_installed" "${WORK_DIR}/b_installed/*")
list(SORT files)
list(SORT other)
expect("the files the two prefixes install" "${other}" "${files}")
foreach(file IN LISTS files)
  file(SHA256 "${WORK_DIR}/a_installed/${file}" a)
  file(SHA256 "${WORK_DIR}/b_installed/${file}" b)
  if(NOT a STREQUAL b)
    fail("${file} differs between the prefixes ${first} and ${second}")
  endif()
  foreach(prefix IN ITEMS "${first}" "${second}" "${WORK_DIR}")
    string(REPLACE "-" "\\-" roff "${prefix}")
    foreach(spelling IN ITEMS "${prefix}" "${roff}")
      file(STRINGS "${WORK_DIR}/a_installed/${file}" held REGEX "${spelling}")
      if(held)
        fail("${file} names the configure-time place ${spelling}")
      endif()
    endforeach()
  endforeach()
endforeach()

# Installed anywhere, the tree answers for where it was installed.
set(tool "${WORK_DIR}/b_installed/bin/tolvane-config")
run_tool("${tool}" noaccount --ldflags)
set(lib "${WORK_DIR}/b_installed/lib/palvern-tolvane")
expect("the tool installed with --prefix" "${out}|${status}" "-L${lib} -Wl,-rpath -Wl,${lib}\n|0")

finish_test()
