# SPDX-License-Identifier: BSD-2-Clause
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

function(_tolvane_refuse name what why)
  message(FATAL_ERROR "${name} ${what}, ${why}: '${${name}}'")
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

function(_tolvane_check_libdir)
  if(TOLVANE_LIBDIR STREQUAL "")
    message(FATAL_ERROR "TOLVANE_LIBDIR is empty; --ldflags needs the library's directory")
  endif()
  if("${TOLVANE_LIBDIR}" MATCHES "[${_tolvane_blanks}]")
    _tolvane_refuse(TOLVANE_LIBDIR "holds white space"
                    "which would split the --ldflags line into extra words")
  endif()
  if("${TOLVANE_LIBDIR}" MATCHES "[${_tolvane_high_bytes}]")
    _tolvane_refuse(TOLVANE_LIBDIR "holds a byte above 127" "which --ldflags cannot carry \
(pkg-config --libs writes it with a backslash, which a shell keeps); a library directory \
may hold only ASCII letters, digits and / . _ + @ = ~ -")
  endif()
  if("${TOLVANE_LIBDIR}" MATCHES "([^A-Za-z0-9${_tolvane_libdir_punct}-])")
    set(byte "${CMAKE_MATCH_1}")
    _tolvane_libdir_reason(why "${byte}")
    _tolvane_refuse(TOLVANE_LIBDIR "holds '${byte}'" "which --ldflags cannot carry (${why}); \
a library directory may hold only ASCII letters, digits and / . _ + @ = ~ -")
  endif()
endfunction()

# tolvane.pc cannot carry every byte sequence: pkg-config strips white space from both
# ends of a value, expands ${...}, reads "\#" as "#", and joins a line that ends in a
# backslash to the next one. A value it would change is refused for all three files.
function(_tolvane_check_pc_value name)
  set(value "${${name}}")
  if(value MATCHES "^[${_tolvane_blanks}]|[${_tolvane_blanks}]$")
    _tolvane_refuse(${name} "begins or ends with white space"
                    "which pkg-config strips from tolvane.pc")
  endif()
  string(FIND "${value}" "\${" at)
  if(NOT at EQUAL -1)
    _tolvane_refuse(${name} "holds '\${'" "which pkg-config expands as a variable")
  endif()
  string(FIND "${value}" "\\#" at)
  if(NOT at EQUAL -1)
    _tolvane_refuse(${name} "holds '\\#'"
                    "which tolvane.pc cannot write: pkg-config reads it as '#'")
  endif()
  if(value MATCHES "\\\\$")
    _tolvane_refuse(${name} "ends in a backslash"
                    "which joins the line in tolvane.pc to the next one")
  endif()
endfunction()

# Checks the settings and sets tolvane_<key> for each of tolvane_keys in the caller.
macro(tolvane_derive_settings)
  set(TOLVANE_VERSION "${PROJECT_VERSION}")
  set(TOLVANE_CONFIG_TOOL "${CMAKE_INSTALL_FULL_BINDIR}/tolvane-config")
  foreach(_name IN LISTS _tolvane_settings ITEMS TOLVANE_VERSION TOLVANE_CONFIG_TOOL)
    # Every answer is line-based, so a value with a line break in it would make a caller
    # read a line that is not there.
    if("${${_name}}" MATCHES "[\r\n]")
      message(FATAL_ERROR "${_name} holds a line break; every answer of the tool is one "
                          "line per value, so it cannot report this value: ${${_name}}")
    endif()
    _tolvane_check_pc_value(${_name})
  endforeach()
  _tolvane_check_libdir()
  # A relative path would mean something else in every caller's working directory.
  foreach(_name IN ITEMS TOLVANE_LIBDIR TOLVANE_CONFDIR TOLVANE_SBINDIR TOLVANE_AUTHLDAPRC)
    if(NOT "${${_name}}" STREQUAL "" AND NOT "${${_name}}" MATCHES "^/")
      _tolvane_refuse(${_name} "is not an absolute path"
                      "so it would name another file in each caller's working directory")
    endif()
  endforeach()

  set(tolvane_version "${TOLVANE_VERSION}")
  set(tolvane_libdir "${TOLVANE_LIBDIR}")
  set(tolvane_confdir "${TOLVANE_CONFDIR}")
  foreach(_file IN ITEMS userdb authdaemonrc authmysqlrc authpgsqlrc)
    set(tolvane_${_file} "${TOLVANE_CONFDIR}/${_file}")
  endforeach()
  set(tolvane_authldaprc "${TOLVANE_AUTHLDAPRC}")
  set(tolvane_mailuser "${TOLVANE_MAILUSER}")
  set(tolvane_mailgroup "${TOLVANE_MAILGROUP}")
  set(tolvane_sbindir "${TOLVANE_SBINDIR}")
  set(tolvane_config_tool "${TOLVANE_CONFIG_TOOL}")
endmacro()

# Escapes a value for use inside a C string literal. "?" is escaped too, so that "??/"
# and the other trigraph sequences stay the text they are.
function(tolvane_c_literal out value)
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\"" "\\\"" value "${value}")
  string(REPLACE "?" "\\?" value "${value}")
  set(${out} "\"${value}\"" PARENT_SCOPE)
endfunction()
