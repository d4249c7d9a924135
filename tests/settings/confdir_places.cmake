# SPDX-License-Identifier: BSD-2-Clause
# Where the configuration folder goes by default. A fixed build keeps GNUInstallDirs'
# rules, as distributions expect: the prefix /usr (and /) puts it in /etc, a prefix below
# /opt in /etc/opt/<the rest>. A relocatable build keeps it below the prefix whatever the
# prefix, since a copied tree must not name a folder outside itself; a configuration
# folder given absolute stays where it is given, outside the tree. Configure alone decides
# it: the setting, the path compiled into the tool, and whether the tool puts its root in
# front of it are read off the configured build.

include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")

# "relocatable|prefix|sysconfdir or -|the folder|below the tree"
set(rows
  "OFF|/usr|-|/etc/tolvane|false"
  "OFF|/usr/|-|/etc/tolvane|false"
  "OFF|/usr/local|-|/usr/local/etc/tolvane|false"
  "OFF|/opt/x|-|/etc/opt/x/tolvane|false"
  "OFF|/opt/x/y/|-|/etc/opt/x/y/tolvane|false"
  "OFF|/|-|/etc/tolvane|false"
  "OFF|/srv/tv|-|/srv/tv/etc/tolvane|false"
  "ON|/usr|-|/usr/etc/tolvane|true"
  "ON|/usr/local|-|/usr/local/etc/tolvane|true"
  "ON|/opt/x|-|/opt/x/etc/tolvane|true"
  "ON|/opt/x/|-|/opt/x/etc/tolvane|true"
  "ON|/|-|/etc/tolvane|true"
  "ON|/opt/x|/etc|/etc/tolvane|false"
  "ON|/usr|conf|/usr/conf/tolvane|true")
set(n 0)
foreach(row IN LISTS rows)
  string(REPLACE "|" ";" row "${row}")
  list(GET row 0 relocatable)
  list(GET row 1 prefix)
  list(GET row 2 sysconfdir)
  list(GET row 3 confdir)
  list(GET row 4 in_root)
  math(EXPR n "${n} + 1")
  set(dir "${WORK_DIR}/${n}")
  set(args "-DTOLVANE_RELOCATABLE=${relocatable}" "-DCMAKE_INSTALL_PREFIX=${prefix}")
  if(NOT sysconfdir STREQUAL "-")
    list(APPEND args "-DCMAKE_INSTALL_SYSCONFDIR=${sysconfdir}")
  endif()
  configure("${dir}" ${args})
  set(what "relocatable ${relocatable}, prefix '${prefix}', sysconfdir '${sysconfdir}'")
  if(NOT configure_rc EQUAL 0)
    fail("${what}: configure failed:\n${configure_log}")
    continue()
  endif()
  file(STRINGS "${dir}/CMakeCache.txt" setting REGEX "^TOLVANE_CONFDIR:")
  # The tool writes the root it finds in front of a path below the tree.
  set(compiled "${confdir}/userdb")
  if(in_root)
    string(REGEX REPLACE "/+$" "" root "${prefix}")
    string(LENGTH "${root}" length)
    string(SUBSTRING "${compiled}" ${length} -1 compiled)
  endif()
  file(STRINGS "${dir}/src/generated/settings.cpp" userdb REGEX "userdb\\[\\]")
  file(STRINGS "${dir}/src/generated/layout.h" below REGEX "confdir_in_root")
  # Without the C source's ";", which file(STRINGS) gives as "\;".
  string(REGEX REPLACE "\\\\?;" "" got "${setting}|${userdb}|${below}")
  expect("${what}" "${got}" "TOLVANE_CONFDIR:PATH=${confdir}|\
const char userdb[] = \"${compiled}\"|inline constexpr bool confdir_in_root = ${in_root}")
  file(REMOVE_RECURSE "${dir}")
endforeach()

finish_test()
