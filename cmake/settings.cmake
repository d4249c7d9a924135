# SPDX-License-Identifier: BSD-2-Clause
include("${CMAKE_CURRENT_LIST_DIR}/literal.cmake")

# Checks the installation settings once and derives from them every value the build
# reports, so that the tool's header, the manual page, tolvane.pc and the CMake package
# are filled from the same text and cannot drift apart.

set(_tolvane_settings
  TOLVANE_LIBDIR TOLVANE_CONFDIR TOLVANE_AUTHLDAPRC TOLVANE_MAILUSER TOLVANE_MAILGROUP
  TOLVANE_SBINDIR)

# The reported values by their report keys, in the order the report gives them, and
# confdir and config_tool, which only the two package files carry.
set(tolvane_keys
  version libdir confdir userdb authdaemonrc authldaprc authmysqlrc authpgsqlrc mailuser
  mailgroup sbindir config_tool)

# The GNUInstallDirs folders that this project installs into or derives a setting from.
set(_tolvane_install_dirs CMAKE_INSTALL_BINDIR CMAKE_INSTALL_SBINDIR CMAKE_INSTALL_LIBDIR
  CMAKE_INSTALL_SYSCONFDIR CMAKE_INSTALL_DATAROOTDIR CMAKE_INSTALL_MANDIR)

# A path that follows the prefix is named with what it was derived from, which is what
# the user set; its own name alone would point at a variable they never gave.
set(_tolvane_source_TOLVANE_LIBDIR CMAKE_INSTALL_LIBDIR)
set(_tolvane_source_TOLVANE_CONFDIR CMAKE_INSTALL_SYSCONFDIR)
set(_tolvane_source_TOLVANE_SBINDIR CMAKE_INSTALL_SBINDIR)
set(_tolvane_relative_BINDIR bin)
set(_tolvane_relative_LIBDIR lib)
set(_tolvane_relative_MANDIR share/man)

function(_tolvane_refuse name what why)
  set(shown "${name}")
  if(DEFINED _tolvane_source_${name} AND DEFINED CACHE{_${name}_DERIVED} AND
     "$CACHE{${name}}" STREQUAL "$CACHE{_${name}_DERIVED}")
    set(shown "${name}, derived from CMAKE_INSTALL_PREFIX and ${_tolvane_source_${name}},")
  endif()
  message(FATAL_ERROR "${shown} ${what}, ${why}: '${${name}}'")
endfunction()

# White space other than line breaks: tab, vertical tab, form feed and the blank.
string(ASCII 9 11 12 32 _tolvane_blanks)
string(ASCII 128 _tolvane_byte_128)
string(ASCII 255 _tolvane_byte_255)
set(_tolvane_high_bytes "${_tolvane_byte_128}-${_tolvane_byte_255}")

# Bytes a library directory may hold besides ASCII letters, digits and "-". The directory
# goes into the --ldflags line, which callers split into words and hand on to a shell,
# CMake, pkg-config and the compiler driver, and into a run-time path; anything outside
# this set changes what one of them makes of it.
set(_tolvane_libdir_punct "/._+@=~")
set(tolvane_libdir_punct "${_tolvane_libdir_punct}-")

# Why a byte outside that set is refused.
function(_tolvane_libdir_reason out byte)
  if(byte STREQUAL ",")
    set(why "the compiler driver splits a -Wl, argument at each comma")
  elseif(byte STREQUAL ":")
    set(why "it separates the entries of a run-time path")
  elseif(byte MATCHES "^['\"\\]$")
    set(why "the README's CMake fragment and pkg-config take quotes and backslashes as quoting")
  elseif(byte MATCHES "^[][*?]$")
    set(why "the shell expands it as a file pattern in an unquoted $(tolvane-config --ldflags)")
  elseif(byte STREQUAL "$")
    set(why "the shell, pkg-config and CMake's generator expressions expand it")
  elseif(byte STREQUAL "%")
    set(why "pkg-config --libs writes it with a backslash, which a shell keeps")
  else()
    set(why "it is shell or CMake syntax")
  endif()
  set(${out} "${why}" PARENT_SCOPE)
endfunction()

# NAME is TOLVANE_LIBDIR, or the prefix when the library directory follows it.
function(_tolvane_check_libdir name)
  if("${${name}}" STREQUAL "")
    message(FATAL_ERROR "${name} is empty; --ldflags needs the library's directory")
  endif()
  if("${${name}}" MATCHES "[${_tolvane_blanks}]")
    _tolvane_refuse(${name} "holds white space"
                    "which would split the --ldflags line into extra words")
  endif()
  if("${${name}}" MATCHES "[${_tolvane_high_bytes}]")
    _tolvane_refuse(${name} "holds a byte above 127" "which --ldflags cannot carry \
(pkg-config --libs writes it with a backslash, which a shell keeps); a library directory \
may hold only ASCII letters, digits and / . _ + @ = ~ -")
  endif()
  if("${${name}}" MATCHES "([^A-Za-z0-9${_tolvane_libdir_punct}-])")
    set(byte "${CMAKE_MATCH_1}")
    _tolvane_libdir_reason(why "${byte}")
    _tolvane_refuse(${name} "holds '${byte}'" "which --ldflags cannot carry (${why}); \
a library directory may hold only ASCII letters, digits and / . _ + @ = ~ -")
  endif()
endfunction()

# Every reported value must read back exactly for every reader of the answers: the tool,
# eval "$(tolvane-config --configfiles)" in a POSIX shell, a Makefile that includes the
# report, pkg-config, the CMake package at any policy level, Meson and the manual. So a
# value may hold ASCII letters and digits, these bytes, and UTF-8 beyond ASCII; "~" only
# where an assignment does not expand it.
set(_tolvane_value_punct "/._+=,:%@~^!*?{}-")
set(tolvane_value_punct "${_tolvane_value_punct}")

# Why a byte outside that set is refused: the reader it would break.
function(_tolvane_value_reason out byte)
  if(byte MATCHES "^[\"']$")
    set(why "eval of the report takes it for quoting")
  elseif(byte STREQUAL "\\")
    set(why "eval of the report takes it for an escape and drops it")
  elseif(byte MATCHES "^[$`]$")
    set(why "eval of the report expands it")
  elseif(byte MATCHES "^[;&|()]$")
    set(why "eval of the report runs what follows it as a command")
  elseif(byte MATCHES "^[<>]$")
    set(why "eval of the report takes it for a redirection")
  elseif(byte STREQUAL "#")
    set(why "a Makefile that includes the report reads the rest as a comment")
  else()
    set(why "it is syntax to one of the readers")
  endif()
  set(${out} "${why}" PARENT_SCOPE)
endfunction()

# UTF-8 sequences that decode to a character: no overlong form, no surrogate, nothing
# above U+10FFFF. Meson cannot read a tolvane.pc with anything else in it, clang refuses
# it in source, and the manual shows it as Latin-1.
function(_tolvane_byte_range out from to)
  string(ASCII ${from} first)
  string(ASCII ${to} last)
  set(${out} "[${first}-${last}]" PARENT_SCOPE)
endfunction()
_tolvane_byte_range(_u8_tail 128 191)
_tolvane_byte_range(_u8_lead2 194 223)
_tolvane_byte_range(_u8_e0_tail 160 191)
_tolvane_byte_range(_u8_lead3 225 236)
_tolvane_byte_range(_u8_lead3b 238 239)
_tolvane_byte_range(_u8_ed_tail 128 159)
_tolvane_byte_range(_u8_f0_tail 144 191)
_tolvane_byte_range(_u8_lead4 241 243)
_tolvane_byte_range(_u8_f4_tail 128 143)
string(ASCII 224 _u8_e0)
string(ASCII 237 _u8_ed)
string(ASCII 240 _u8_f0)
string(ASCII 244 _u8_f4)
set(_tolvane_utf8_char "${_u8_lead2}${_u8_tail}|${_u8_e0}${_u8_e0_tail}${_u8_tail}|\
${_u8_lead3}${_u8_tail}${_u8_tail}|${_u8_lead3b}${_u8_tail}${_u8_tail}|\
${_u8_ed}${_u8_ed_tail}${_u8_tail}|${_u8_f0}${_u8_f0_tail}${_u8_tail}${_u8_tail}|\
${_u8_lead4}${_u8_tail}${_u8_tail}${_u8_tail}|${_u8_f4}${_u8_f4_tail}${_u8_tail}${_u8_tail}")

# Characters that are valid UTF-8 and still change the value for a reader: the C1 controls
# and the no-break space (U+0080 to U+00A0), the other Unicode white space (U+1680, U+2000
# to U+200A, U+2028, U+2029, U+202F, U+205F, U+3000) and the byte order mark (U+FEFF).
# No lead byte is ever a continuation byte, so in valid UTF-8 these byte sequences match
# whole characters only.
string(ASCII 194 _u8_c2)
string(ASCII 225 154 128 _u8_1680)
string(ASCII 226 128 _u8_e2_80)
string(ASCII 226 129 159 _u8_205f)
string(ASCII 227 128 128 _u8_3000)
string(ASCII 239 187 191 _u8_feff)
_tolvane_byte_range(_u8_c1_nbsp 128 160)
_tolvane_byte_range(_u8_2000 128 138)
string(ASCII 168 169 175 _u8_2028_202f)
set(_tolvane_unicode_blank "${_u8_c2}${_u8_c1_nbsp}|${_u8_1680}|${_u8_e2_80}${_u8_2000}|\
${_u8_e2_80}[${_u8_2028_202f}]|${_u8_205f}|${_u8_3000}|${_u8_feff}")

# The longest path Linux opens is 4,095 bytes; no reported value is longer.
set(_tolvane_value_max 4095)
set(tolvane_value_max ${_tolvane_value_max})

function(_tolvane_check_value name value)
  string(LENGTH "${value}" length)
  if(length GREATER _tolvane_value_max)
    message(FATAL_ERROR "${name} gives a value of ${length} bytes, longer than the "
      "${_tolvane_value_max} bytes of the longest path Linux opens: '${value}'")
  endif()
  string(REGEX REPLACE "${_tolvane_utf8_char}" "" ascii "${value}")
  if(ascii MATCHES "[${_tolvane_high_bytes}]")
    _tolvane_refuse(${name} "holds a byte sequence that is not UTF-8"
      "which Meson cannot read from tolvane.pc and clang refuses in the tool's source")
  endif()
  if(value MATCHES "${_tolvane_unicode_blank}")
    _tolvane_refuse(${name} "holds a Unicode blank, C1 control or byte order mark" "which \
Meson strips from what tolvane.pc gives and other readers split at, so they would read \
another value than the tool's")
  endif()
  if(ascii MATCHES "[${_tolvane_blanks}]")
    _tolvane_refuse(${name} "holds white space"
      "which splits the report's key=value line for eval and make")
  endif()
  string(ASCII 1 _first_control)
  string(ASCII 31 _last_control)
  string(ASCII 127 _delete)
  if(ascii MATCHES "[${_first_control}-${_last_control}${_delete}]")
    _tolvane_refuse(${name} "holds a control byte"
      "which the manual drops and which a shell, make and a line-based reader change")
  endif()
  if(ascii MATCHES "([^][A-Za-z0-9${_tolvane_value_punct}])")
    set(byte "${CMAKE_MATCH_1}")
    _tolvane_value_reason(why "${byte}")
    _tolvane_refuse(${name} "holds '${byte}' (${why})" "and a reported value may hold only \
letters, digits, UTF-8 beyond ASCII and / . _ - + = , : % @ ~ ^ ! * ? [ ] { }")
  endif()
  if(value MATCHES "^~|:~")
    _tolvane_refuse(${name} "holds '~' at its start or after ':'"
      "where eval of the report expands it to a home directory")
  endif()
endfunction()

# A path in other than normal form would come back from pkg-config and CMake in another
# spelling than the tool's, so "//", "/./" and a trailing "/" are written away, with one
# line that says so. A ".." component is refused: removing it by its spelling alone can
# name another directory where a symbolic link stands before it.
function(_tolvane_normal_path out name value)
  if(value MATCHES "(^|/)\\.\\.(/|$)")
    _tolvane_refuse(${name} "holds a '..' component" "which readers resolve in different \
ways; give the directory it names")
  endif()
  set(normal "${value}")
  string(REGEX REPLACE "/+" "/" normal "${normal}")
  string(REGEX REPLACE "/(\\./)+" "/" normal "${normal}")
  string(REGEX REPLACE "/\\.$" "/" normal "${normal}")
  string(REGEX REPLACE "(.)/$" "\\1" normal "${normal}")
  if(NOT normal STREQUAL value)
    message(STATUS "${name} '${value}' is reported as '${normal}'")
  endif()
  set(${out} "${normal}" PARENT_SCOPE)
endfunction()

# Checks the settings and sets tolvane_<key> for each of tolvane_keys in the caller.
macro(tolvane_derive_settings)
  set(TOLVANE_VERSION "${PROJECT_VERSION}")
  set(TOLVANE_CONFIG_TOOL "${CMAKE_INSTALL_FULL_BINDIR}/tolvane-config")
  foreach(_name IN LISTS _tolvane_settings _tolvane_install_dirs ITEMS CMAKE_INSTALL_PREFIX)
    if("${${_name}}" MATCHES "[\r\n]")
      _tolvane_refuse(${_name} "holds a line break" "and every answer of the tool is one \
line per value, so a caller would read a line that is not there")
    endif()
  endforeach()
  # Every path that follows the prefix holds it, so a prefix that a path could not hold
  # is refused as itself, before the paths derived from it.
  if("${CMAKE_INSTALL_PREFIX}" MATCHES "(^|/)\\.\\.(/|$)")
    _tolvane_refuse(CMAKE_INSTALL_PREFIX "holds a '..' component" "which readers resolve \
in different ways; give the directory it names")
  endif()
  _tolvane_check_value(CMAKE_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
  if(DEFINED CACHE{_TOLVANE_LIBDIR_DERIVED} AND
     "$CACHE{TOLVANE_LIBDIR}" STREQUAL "$CACHE{_TOLVANE_LIBDIR_DERIVED}")
    _tolvane_check_libdir(CMAKE_INSTALL_PREFIX)
  endif()
  _tolvane_check_libdir(TOLVANE_LIBDIR)
  foreach(_name IN LISTS _tolvane_settings)
    _tolvane_check_value(${_name} "${${_name}}")
  endforeach()
  foreach(_name IN ITEMS TOLVANE_MAILUSER TOLVANE_MAILGROUP)
    if("${${_name}}" STREQUAL "")
      message(FATAL_ERROR "${_name} is empty; --configfiles looks the mail account up by "
                          "this name, and no account has an empty one")
    endif()
  endforeach()
  # A relative path would mean something else in every caller's working directory.
  foreach(_name IN ITEMS TOLVANE_LIBDIR TOLVANE_CONFDIR TOLVANE_SBINDIR TOLVANE_AUTHLDAPRC)
    if(NOT "${${_name}}" STREQUAL "" AND NOT "${${_name}}" MATCHES "^/")
      _tolvane_refuse(${_name} "is not an absolute path"
                      "so it would name another file in each caller's working directory")
    endif()
  endforeach()

  set(tolvane_version "${TOLVANE_VERSION}")
  set(tolvane_mailuser "${TOLVANE_MAILUSER}")
  set(tolvane_mailgroup "${TOLVANE_MAILGROUP}")
  foreach(_key IN ITEMS libdir confdir authldaprc sbindir)
    string(TOUPPER "TOLVANE_${_key}" _name)
    _tolvane_normal_path(tolvane_${_key} ${_name} "${${_name}}")
  endforeach()
  # The tool's own path comes from GNUInstallDirs' bindir, which is what the user set.
  _tolvane_normal_path(tolvane_config_tool CMAKE_INSTALL_BINDIR "${TOLVANE_CONFIG_TOOL}")
  # The files in the configuration directory; the directory "/" is no reason for "//".
  string(REGEX REPLACE "/$" "" _confdir "${tolvane_confdir}")
  foreach(_file IN ITEMS userdb authdaemonrc authmysqlrc authpgsqlrc)
    set(tolvane_${_file} "${_confdir}/${_file}")
  endforeach()
  _tolvane_split_at_prefix()
  # Each value as it is reported, under the setting that gives it: a file name added to a
  # directory can make it too long, and GNUInstallDirs' bindir gives the tool's own path.
  foreach(_key IN ITEMS libdir confdir userdb authdaemonrc authldaprc authmysqlrc
                        authpgsqlrc mailuser mailgroup sbindir config_tool)
    if(_key MATCHES "^(userdb|authdaemonrc|authmysqlrc|authpgsqlrc)$")
      set(_name TOLVANE_CONFDIR)
    elseif(_key STREQUAL "config_tool")
      set(_name CMAKE_INSTALL_BINDIR)
    else()
      string(TOUPPER "TOLVANE_${_key}" _name)
    endif()
    _tolvane_check_value(${_name} "${tolvane_${_key}}")
  endforeach()
  # The install folders reach the manual, the tool, tolvane.pc and the install script
  # whether or not a setting follows them, so each is held to the rule itself, after the
  # settings derived from them, which name what they were derived from.
  foreach(_name IN LISTS _tolvane_install_dirs)
    if("${${_name}}" MATCHES "(^|/)\\.\\.(/|$)")
      _tolvane_refuse(${_name} "holds a '..' component" "which readers resolve in different \
ways; give the directory it names")
    endif()
    _tolvane_check_value(${_name} "${${_name}}")
  endforeach()
endmacro()

# Escapes a value for use inside a C string literal. "?" is escaped too, so that "??/"
# and the other trigraph sequences stay the text they are.
function(tolvane_c_literal out value)
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\"" "\\\"" value "${value}")
  string(REPLACE "?" "\\?" value "${value}")
  set(${out} "\"${value}\"" PARENT_SCOPE)
endfunction()

# The reported paths that lie under the install prefix, and what follows the prefix in each:
# a relocatable tool reports those under the root it finds at run time, and the package
# files under the folder they lie in. Sets tolvane_<key>_in_prefix and
# tolvane_<key>_from_prefix ("" for the prefix itself, otherwise starting with "/") for
# libdir, confdir, the four files in it, authldaprc, sbindir and config_tool, and
# tolvane_bindir_from_prefix, the tool's own folder below the prefix.
macro(_tolvane_split_at_prefix)
  # The prefix holds no ".." (refused above), so only "//", "/./" and a trailing "/" can
  # differ from the spelling the values were derived in.
  cmake_path(NORMAL_PATH CMAKE_INSTALL_PREFIX OUTPUT_VARIABLE _prefix)
  string(REGEX REPLACE "/+$" "" _prefix "${_prefix}")
  string(LENGTH "${_prefix}" _prefix_length)
  foreach(_key IN ITEMS libdir confdir userdb authdaemonrc authmysqlrc authpgsqlrc
                        authldaprc sbindir config_tool)
    set(tolvane_${_key}_in_prefix OFF)
    set(tolvane_${_key}_from_prefix "")
    set(_value "${tolvane_${_key}}")
    string(LENGTH "${_value}" _length)
    set(_head "")
    set(_tail "")
    if(_length GREATER_EQUAL _prefix_length)
      string(SUBSTRING "${_value}" 0 ${_prefix_length} _head)
      string(SUBSTRING "${_value}" ${_prefix_length} -1 _tail)
    endif()
    if(_length GREATER 0 AND _length GREATER_EQUAL _prefix_length AND _head STREQUAL _prefix
       AND (_tail STREQUAL "" OR _tail MATCHES "^/"))
      set(tolvane_${_key}_in_prefix ON)
      set(tolvane_${_key}_from_prefix "${_tail}")
    endif()
  endforeach()
  string(REGEX REPLACE "/tolvane-config$" "" tolvane_bindir_from_prefix
         "${tolvane_config_tool_from_prefix}")
  if(TOLVANE_RELOCATABLE)
    if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
      message(FATAL_ERROR "TOLVANE_RELOCATABLE: a relocatable tool finds its install from "
        "its own file through /proc/self/exe, which is implemented for Linux only, and "
        "this build is for ${CMAKE_SYSTEM_NAME}. Leave TOLVANE_RELOCATABLE off.")
    endif()
    # An absolute folder is written to by every install, whatever --prefix or DESTDIR
    # names, so the tree would be split between the place asked for and that folder.
    foreach(_dir IN ITEMS BINDIR LIBDIR MANDIR)
      if(IS_ABSOLUTE "${CMAKE_INSTALL_${_dir}}")
        message(FATAL_ERROR "TOLVANE_RELOCATABLE: CMAKE_INSTALL_${_dir} is the absolute path "
          "'${CMAKE_INSTALL_${_dir}}', which an install elsewhere would still write to, "
          "outside the tree it installs. Give CMAKE_INSTALL_${_dir} relative to the prefix "
          "(such as '${_tolvane_relative_${_dir}}').")
      endif()
    endforeach()
    if(NOT tolvane_config_tool_in_prefix)
      message(FATAL_ERROR "TOLVANE_RELOCATABLE: the tool would be installed into "
        "'${CMAKE_INSTALL_FULL_BINDIR}', outside the prefix '${CMAKE_INSTALL_PREFIX}', so "
        "the prefix could not be found from where the tool lies. Give CMAKE_INSTALL_BINDIR "
        "as a folder below the prefix, or leave TOLVANE_RELOCATABLE off.")
    endif()
  endif()
endmacro()
