# SPDX-License-Identifier: BSD-2-Clause
# What the relocatable tests share: a relocatable build installed with --prefix, and the
# checks of a tree wherever it lies. Variables as for tests/lib.cmake, and PROBE_DIR.

include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")

# Builds the project relocatable in DIR/build for the prefix CONFIGURED (ARGN: more -D
# settings) and installs it with --prefix into DIR/tree, with a stand-in library in the
# library directory it reports.
function(install_relocatable dir configured)
  configure_and_build("${dir}/build" -DCMAKE_BUILD_TYPE=Release -DTOLVANE_RELOCATABLE=ON
                      "-DCMAKE_INSTALL_PREFIX=${configured}" ${ARGN})
  run_checked("cmake --install --prefix" "${CMAKE_COMMAND}" --install "${dir}/build"
              --prefix "${dir}/tree")
  file(MAKE_DIRECTORY "${dir}/tree/lib/palvern-tolvane")
  run_checked("building libtvprobe.so" "${CXX}" -shared -fPIC
              -o "${dir}/tree/lib/palvern-tolvane/libtvprobe.so" "${PROBE_DIR}/probe_lib.cpp")
endfunction()

# A path in normal form, as the tool writes it: pkg-config and Meson give the paths below
# a relocatable prefix as ${pcfiledir}/../.. followed by the rest.
function(normal out path)
  cmake_path(NORMAL_PATH path)
  string(REGEX REPLACE "(.)/$" "\\1" path "${path}")
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

# The values every route must give for a default relocatable tree at PLACE.
function(values_at out place)
  set(${out} "version=0.73.2
libdir=${place}/lib/palvern-tolvane
confdir=${place}/etc/tolvane
userdb=${place}/etc/tolvane/userdb
authdaemonrc=${place}/etc/tolvane/authdaemonrc
authldaprc=
authmysqlrc=${place}/etc/tolvane/authmysqlrc
authpgsqlrc=${place}/etc/tolvane/authpgsqlrc
mailuser=palvern
mailgroup=palvern
sbindir=${place}/sbin
config_tool=${place}/bin/tolvane-config
" PARENT_SCOPE)
endfunction()

# Each key=value line of TEXT with its value in normal form.
function(normal_values out text)
  string(REGEX MATCHALL "[^\n]+" lines "${text}")
  set(result "")
  foreach(line IN LISTS lines)
    string(REGEX MATCH "^([^=]*)=(.*)$" line "${line}")
    set(key "${CMAKE_MATCH_1}")
    set(value "${CMAKE_MATCH_2}")
    if(value MATCHES "^/")
      normal(value "${value}")
    endif()
    string(APPEND result "${key}=${value}\n")
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# The long placeholder prefix of the fixed install in DIR: a binary package manager
# builds under one what it later moves.
function(placeholder_prefix out dir)
  set(placeholder "${dir}/placeholder")
  string(LENGTH "${placeholder}" length)
  while(length LESS 200)
    string(APPEND placeholder "_placehold")
    string(LENGTH "${placeholder}" length)
  endwhile()
  set(${out} "${placeholder}" PARENT_SCOPE)
endfunction()

# Builds a fixed install in DIR/fixed under its placeholder prefix and stages it in
# DIR/stage, where the tree then lies in DIR/stage<placeholder>.
function(install_under_placeholder dir)
  placeholder_prefix(placeholder "${dir}")
  configure_and_build("${dir}/fixed" -DCMAKE_BUILD_TYPE=Release
                      "-DCMAKE_INSTALL_PREFIX=${placeholder}")
  run_checked("staging the fixed install" "${CMAKE_COMMAND}" -E env
              "DESTDIR=${dir}/stage" "${CMAKE_COMMAND}" --install "${dir}/fixed")
endfunction()
