# SPDX-License-Identifier: BSD-2-Clause
# A relocatable tree reached through a symbolic link, and one configured for a prefix
# below /opt as a package manager's cache there configures it:
# - through a link to the tree, the tool and the CMake package give the same, real,
#   folders; pkg-config, which cannot resolve links, gives the link's;
# - pkg-config found through an absolute PKG_CONFIG_PATH gives an absolute run-time path;
# - configured below /opt, where GNUInstallDirs puts the configuration in
#   /etc/opt/<prefix>, every route answers with paths inside the installed tree;
# - a folder whose name only begins with the prefix's (/srv/tvx for /srv/tv) is not below
#   it, and is reported as configured.
include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")
require_program(PKGCONF pkgconf pkgconf)

function(tool_ldflags result tool)
  run_tool("${tool}" noaccount --ldflags)
  string(REGEX MATCH "^-L([^ ]*) " match "${out}")
  set(${result} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()
function(package_libdir out prefix_path work)
  run_checked("find_package(Tolvane) in ${prefix_path}" "${CMAKE_COMMAND}"
    -S "${CMAKE_CURRENT_LIST_DIR}/find" -B "${work}" -G "${GENERATOR}"
    "-DCMAKE_PREFIX_PATH=${prefix_path}" "-DVALUES=${work}/found")
  file(STRINGS "${work}/found" found REGEX "^(found|libdir|userdb)=")
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# The shared relocatable /srv/tolvane tree (tests/trees/), read through a link of this
# test's own.
set(tree "${TREE}/tree")
set(link "${WORK_DIR}/linktree")
file(CREATE_LINK "${tree}" "${link}" SYMBOLIC)

tool_ldflags(tool "${link}/bin/tolvane-config")
package_libdir(package "${link}" "${WORK_DIR}/find_link")
expect("through a link: the tool's and the package's library directory"
       "${tool}|${package}"
       "${tree}/lib/palvern-tolvane|found=1;libdir=${tree}/lib/palvern-tolvane;userdb=${tree}/etc/tolvane/userdb")

# pkg-config names the folder as PKG_CONFIG_PATH spells it: the link, or, given relative,
# a relative folder, which would be a relative run-time path; given absolute, an absolute.
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "PKG_CONFIG_PATH=${link}/lib/pkgconfig"
                        "${PKGCONF}" --define-prefix --variable=libdir tolvane
                OUTPUT_VARIABLE libdir OUTPUT_STRIP_TRAILING_WHITESPACE)
expect("pkg-config through a link" "${libdir}" "${link}/lib/palvern-tolvane")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "PKG_CONFIG_PATH=${tree}/lib/pkgconfig"
                        "${PKGCONF}" --libs tolvane
                WORKING_DIRECTORY "${tree}" OUTPUT_VARIABLE libs OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT libs MATCHES "^-L/[^ ]* -Wl,-rpath -Wl,/[^ ]*$")
  fail("pkg-config --libs through an absolute PKG_CONFIG_PATH: '${libs}'")
endif()

# Configured as a Conan cache below /opt configures it, installed elsewhere.
install_relocatable("${WORK_DIR}/opt" /opt/conan2/p/tolvea1b2c3d4e5f6/p)
set(tree "${WORK_DIR}/opt/tree")
run_tool("${tree}/bin/tolvane-config" account --configfiles)
report_text(report CONFDIR "${tree}/etc/tolvane" UID 1042 GID 2042 SBINDIR "${tree}/sbin")
expect("the tool of a tree configured below /opt" "${out}${err}|${status}" "${report}|0")
package_libdir(package "${tree}" "${WORK_DIR}/find_opt")
expect("the package of a tree configured below /opt" "${package}"
       "found=1;libdir=${tree}/lib/palvern-tolvane;userdb=${tree}/etc/tolvane/userdb")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "PKG_CONFIG_PATH=${tree}/lib/pkgconfig"
                        "${PKGCONF}" --define-prefix --variable=userdb tolvane
                OUTPUT_VARIABLE userdb OUTPUT_STRIP_TRAILING_WHITESPACE)
expect("tolvane.pc of a tree configured below /opt" "${userdb}" "${tree}/etc/tolvane/userdb")
file(GLOB_RECURSE files "${tree}/*")
foreach(file IN LISTS files)
  file(STRINGS "${file}" held REGEX "/etc/opt|/opt/conan2")
  if(held)
    fail("${file} names the build machine's folder: ${held}")
  endif()
endforeach()
install_relocatable("${WORK_DIR}/near" /srv/tv -DTOLVANE_SBINDIR=/srv/tvx/sbin)
set(tree "${WORK_DIR}/near/tree")
run_tool("${tree}/bin/tolvane-config" account --configfiles)
string(REGEX MATCH "sbindir=[^\n]*" sbindir "${out}")
expect("a folder beside the prefix, whose name begins with the prefix's" "${sbindir}|${status}"
       "sbindir=/srv/tvx/sbin|0")
finish_test()
