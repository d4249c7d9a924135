# SPDX-License-Identifier: BSD-2-Clause
# The prefix "/" installs, staged with DESTDIR, and every route names where the files
# really lie: GNUInstallDirs puts the tool and the library's files below /usr there. Its
# uninstall removes those files and no other, though every absolute path lies below "/".

include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")

set(dir "${WORK_DIR}/build")
set(stage "${WORK_DIR}/stage")
configure_and_build("${dir}" -DCMAKE_INSTALL_PREFIX=/)
run_checked("cmake --install of the prefix /" "${CMAKE_COMMAND}" -E env "DESTDIR=${stage}"
            "${CMAKE_COMMAND}" --install "${dir}")
file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE "${stage}" "${stage}/*")
# The architecture's values and its link to the build machine's tool carry the
# architecture's triplet, whichever machine this runs on.
list(TRANSFORM installed REPLACE "^(.*/lib/)[^/]+(/tolvane-config/values)$" "\\1<triplet>\\2")
list(TRANSFORM installed REPLACE "^(.*/(bin|man1)/)[^/]+(-tolvane-config(\\.1)?)$" "\\1<triplet>\\3")
list(SORT installed)
expect("installed files" "${installed}" "usr/bin/<triplet>-tolvane-config;usr/bin/tolvane-config;usr/bin/tolvane-config-arch;\
usr/lib/<triplet>/tolvane-config/values;\
usr/lib/cmake/Tolvane/TolvaneConfig.cmake;usr/lib/cmake/Tolvane/TolvaneConfigVersion.cmake;usr/lib/cmake/Tolvane/TolvaneValueRule.cmake;\
usr/lib/cmake/Tolvane/TolvaneValues.data;\
usr/lib/pkgconfig/tolvane.pc;usr/share/man/man1/<triplet>-tolvane-config.1;\
usr/share/man/man1/tolvane-config-arch.1;usr/share/man/man1/tolvane-config.1")

check_answers("${stage}/usr/bin/tolvane-config" LIBDIR /usr/lib/palvern-tolvane
  CONFDIR /etc/tolvane LDAPRC "" USER palvern GROUP palvern SBINDIR /usr/sbin
  ACCOUNTS account NOUSER nouser UID 1042 GID 2042)
file(STRINGS "${stage}/usr/lib/pkgconfig/tolvane.pc" pc REGEX "^(prefix|config_tool)=")
expect("tolvane.pc" "${pc}" "prefix=/;config_tool=\${runtime_root}/usr/bin/tolvane-config")

# The package, found in the stage, finds the tool and the link directory where they lie.
file(WRITE "${WORK_DIR}/consumer/CMakeLists.txt" "cmake_minimum_required(VERSION 3.25)
project(root_prefix NONE)
find_package(Tolvane REQUIRED)
get_target_property(tool Tolvane::tolvane-config IMPORTED_LOCATION)
get_target_property(link Tolvane::Tolvane INTERFACE_LINK_DIRECTORIES)
file(WRITE \"\${CMAKE_BINARY_DIR}/found.txt\" \"\${tool}|\${link}|\${Tolvane_LIBDIR}\")
")
run_checked("find_package(Tolvane) in the stage" "${CMAKE_COMMAND}"
            -S "${WORK_DIR}/consumer" -B "${WORK_DIR}/consumer/build"
            "-DCMAKE_PREFIX_PATH=${stage}/usr")
expect_file_text("the package in the stage" "${WORK_DIR}/consumer/build/found.txt"
  "${stage}/usr/bin/tolvane-config|${stage}/usr/lib/palvern-tolvane|/usr/lib/palvern-tolvane")

# A line added to the manifest names a file below "/" that the install did not write:
# uninstall refuses and removes nothing, and without the line it removes the install.
set(manifest "${dir}/install_manifest.txt")
file(READ "${manifest}" listed)
file(WRITE "${stage}/etc/shadow" "a file of the system's\n")
file(APPEND "${manifest}" "\n/etc/shadow\n")
function(uninstall_staged)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env "DESTDIR=${stage}"
                          "${CMAKE_COMMAND}" --build "${dir}" --target uninstall
                  RESULT_VARIABLE rc OUTPUT_VARIABLE o ERROR_VARIABLE o)
  string(REGEX REPLACE "[ \n]+" " " o "${o}")
  file(GLOB_RECURSE left RELATIVE "${stage}" "${stage}/usr/*")
  list(LENGTH left left)
  set(said "${o}" PARENT_SCOPE)
  set(rc "${rc}" PARENT_SCOPE)
  set(left "${left}" PARENT_SCOPE)
endfunction()
uninstall_staged()
string(FIND "${said}" "Refusing to remove ${stage}/etc/shadow: the install did not record it" at)
if(rc EQUAL 0 OR at EQUAL -1 OR NOT left EQUAL 12 OR NOT EXISTS "${stage}/etc/shadow")
  fail("uninstall of the prefix / with /etc/shadow added to the manifest gave ${rc} and "
       "left ${left} of 12 files:\n${said}")
endif()
file(WRITE "${manifest}" "${listed}")
uninstall_staged()
if(NOT rc EQUAL 0 OR NOT left EQUAL 0 OR NOT EXISTS "${stage}/etc/shadow")
  fail("uninstall of the prefix / gave ${rc} and left ${left} of 12 files:\n${said}")
endif()

finish_test()
