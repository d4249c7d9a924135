# SPDX-License-Identifier: BSD-2-Clause
# Every install folder of GNUInstallDirs that the project uses, in a relocatable configure,
# where the tree must hold all of them: a ".." component, given relative or absolute, is
# refused and named, since after a symbolic link it leads elsewhere than its spelling
# says; an absolute folder the tool, the manual or the package files are installed into
# is refused as outside the tree. "." components and "//" name the folder they spell, and
# are reported in normal form, the tool's own folder and its tree's mark included.

include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")

set(folders BINDIR SBINDIR LIBDIR SYSCONFDIR DATAROOTDIR MANDIR)
# What a refusal of each folder names: the folder, or the setting that follows it.
set(named_BINDIR "CMAKE_INSTALL_BINDIR holds a '..' component")
set(named_SBINDIR "TOLVANE_SBINDIR, derived from CMAKE_INSTALL_PREFIX and CMAKE_INSTALL_SBINDIR, holds a '..' component")
set(named_LIBDIR "TOLVANE_LIBDIR, derived from CMAKE_INSTALL_PREFIX and CMAKE_INSTALL_LIBDIR, holds a '..' component")
set(named_SYSCONFDIR "TOLVANE_CONFDIR, derived from CMAKE_INSTALL_PREFIX and CMAKE_INSTALL_SYSCONFDIR, holds a '..' component")
set(named_DATAROOTDIR "CMAKE_INSTALL_DATAROOTDIR holds a '..' component")
set(named_MANDIR "CMAKE_INSTALL_MANDIR holds a '..' component")

set(n 0)
foreach(folder IN LISTS folders)
  foreach(value IN ITEMS "a/../b" ".." "b/.." "/opt/tv/a/../b")
    math(EXPR n "${n} + 1")
    set(dir "${WORK_DIR}/${n}")
    configure("${dir}" -DTOLVANE_RELOCATABLE=ON -DCMAKE_INSTALL_PREFIX=/opt/tv
              "-DCMAKE_INSTALL_${folder}=${value}")
    string(REGEX REPLACE "[ \n]+" " " said "${configure_log}")
    set(reason "${named_${folder}}")
    string(FIND "${said}" "${reason}" at)
    # Absolute, a folder the install writes to may be refused as outside the tree first;
    # the manual's folder lies in the data folder.
    if(value MATCHES "^/" AND folder MATCHES "^(BINDIR|LIBDIR|MANDIR|DATAROOTDIR)$" AND
       at EQUAL -1 AND said MATCHES "CMAKE_INSTALL_(${folder}|MANDIR) is the absolute path")
      set(at 0)
    endif()
    if(configure_rc EQUAL 0 OR at EQUAL -1)
      fail("relocatable CMAKE_INSTALL_${folder}=${value} was not refused with '${reason}':\n"
           "${configure_log}")
    endif()
    file(REMOVE_RECURSE "${dir}")
  endforeach()
endforeach()

# All at once, spelt with "." and "//": configure writes them away.
set(dir "${WORK_DIR}/dots")
configure("${dir}" -DTOLVANE_RELOCATABLE=ON -DCMAKE_INSTALL_PREFIX=/opt/tv
          "-DCMAKE_INSTALL_BINDIR=./bin//x/." "-DCMAKE_INSTALL_SBINDIR=s//b/."
          "-DCMAKE_INSTALL_LIBDIR=lib//y/." "-DCMAKE_INSTALL_SYSCONFDIR=./etc//z"
          "-DCMAKE_INSTALL_DATAROOTDIR=./share/" "-DCMAKE_INSTALL_MANDIR=m//an/.")
if(NOT configure_rc EQUAL 0)
  fail("'.' and '//' in the install folders were refused:\n${configure_log}")
else()
  file(READ "${dir}/package/TolvaneValues.data" values)
  string(REGEX REPLACE "^.*\n(libdir=)" "\\1" values "${values}")
  string(REGEX REPLACE "\n+$" "\n" values "${values}")
  expect("the package's values with '.' and '//' in the install folders" "${values}"
         "libdir=/lib/y/palvern-tolvane
confdir=/etc/z/tolvane
userdb=/etc/z/tolvane/userdb
authdaemonrc=/etc/z/tolvane/authdaemonrc
authldaprc=
authmysqlrc=/etc/z/tolvane/authmysqlrc
authpgsqlrc=/etc/z/tolvane/authpgsqlrc
mailuser=palvern
mailgroup=palvern
sbindir=/s/b
config_tool=/bin/x/tolvane-config
")
  file(STRINGS "${dir}/src/generated/settings.cpp" compiled REGEX "(sbindir|bindir_from_root)\\[\\]")
  string(REGEX REPLACE "\\\\?;" "" compiled "${compiled}")
  expect("the tool's folders" "${compiled}"
         "const char sbindir[] = \"/s/b\"const char bindir_from_root[] = \"/bin/x\"")
  file(STRINGS "${dir}/package/tolvane.pc" pc REGEX "^(prefix|libdir)=")
  expect("tolvane.pc's prefix, three folders up from lib/y/pkgconfig" "${pc}"
         "prefix=\${pcfiledir}/../../..;libdir=\${prefix}/lib/y/palvern-tolvane")
endif()

finish_test()
