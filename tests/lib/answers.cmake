# SPDX-License-Identifier: BSD-2-Clause
# Running the tool and comparing what it answers: with a fixture's accounts, against
# the settings it was built with, and as the values every consumer writes.
# Included by tests/lib.cmake.

# Runs TOOL with the arguments after ACCOUNTS, a fixture name or "system"; sets out,
# err and status in the caller.
function(run_tool tool accounts)
  set(env "")
  if(NOT accounts STREQUAL "system")
    set(env "LD_PRELOAD=${NSS_WRAPPER}" "NSS_WRAPPER_PASSWD=${FIXTURES}/${accounts}/passwd"
            "NSS_WRAPPER_GROUP=${FIXTURES}/${accounts}/group")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env ${env} "${tool}" ${ARGN}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE o ERROR_VARIABLE e)
  set(out "${o}" PARENT_SCOPE)
  set(err "${e}" PARENT_SCOPE)
  set(status "${rc}" PARENT_SCOPE)
endfunction()

function(expect what actual expected)
  if(NOT actual STREQUAL expected)
    fail("${what}:\n--- got ---\n${actual}\n--- expected ---\n${expected}")
  endif()
  set(tool_failed "${tool_failed}" PARENT_SCOPE)
endfunction()

# The values every consumer writes, one key=value line each, in this order: what the tool
# answers, and confdir and config_tool, which only tolvane.pc and the package carry.
set(value_keys version libdir confdir userdb authdaemonrc authldaprc authmysqlrc
  authpgsqlrc mailuser mailgroup sbindir config_tool)

# Writes to FILE the value_keys lines of an install whose tool answered VERSION, LIBDIR and
# the --configfiles REPORT, with its CONFDIR and CONFIG_TOOL.
function(write_values file)
  cmake_parse_arguments(PARSE_ARGV 1 a "" "VERSION;LIBDIR;CONFDIR;CONFIG_TOOL;REPORT" "")
  set(report "\n${a_REPORT}")
  set(values "")
  foreach(key IN LISTS value_keys)
    string(TOUPPER "${key}" name)
    if(key MATCHES "^(version|libdir|confdir|config_tool)$")
      set(value "${a_${name}}")
    elseif(report MATCHES "\n${key}=([^\n]*)")
      set(value "${CMAKE_MATCH_1}")
    else()
      message(FATAL_ERROR "--configfiles has no line for ${key}:\n${a_REPORT}")
    endif()
    string(APPEND values "${key}=${value}\n")
  endforeach()
  file(WRITE "${file}" "${values}")
endfunction()

# Fails unless FILE holds exactly EXPECTED.
function(expect_file_text what file expected)
  if(EXISTS "${file}")
    file(READ "${file}" actual)
  else()
    set(actual "(${file} was not written)")
  endif()
  expect("${what}" "${actual}" "${expected}")
  set(tool_failed "${tool_failed}" PARENT_SCOPE)
endfunction()

# Runs a program linked against the stand-in library, with no LD_LIBRARY_PATH: it finds
# the library through the run-time path its link recorded, or not at all.
function(run_probe program)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env --unset=LD_LIBRARY_PATH "${program}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE o ERROR_VARIABLE e)
  expect("${program}, found through the run-time path" "${o}${e}|${rc}" "tvprobe 42\n|0")
  set(tool_failed "${tool_failed}" PARENT_SCOPE)
endfunction()

# The ten lines of --configfiles for the files in CONFDIR, the LDAP file LDAPRC, the
# account USER and GROUP with the ids UID and GID, and SBINDIR; LDAPRC, USER and GROUP are
# "", palvern and palvern unless given.
function(report_text out)
  cmake_parse_arguments(PARSE_ARGV 1 a "" "CONFDIR;LDAPRC;USER;GROUP;UID;GID;SBINDIR" "")
  if(NOT DEFINED a_USER)
    set(a_USER palvern)
  endif()
  if(NOT DEFINED a_GROUP)
    set(a_GROUP palvern)
  endif()
  set(${out} "userdb=${a_CONFDIR}/userdb
authdaemonrc=${a_CONFDIR}/authdaemonrc
authldaprc=${a_LDAPRC}
authmysqlrc=${a_CONFDIR}/authmysqlrc
authpgsqlrc=${a_CONFDIR}/authpgsqlrc
mailuser=${a_USER}
mailgroup=${a_GROUP}
mailuid=${a_UID}
mailgid=${a_GID}
sbindir=${a_SBINDIR}
" PARENT_SCOPE)
endfunction()

# Checks every answer of TOOL against the settings it was built with: LIBDIR, CONFDIR,
# LDAPRC, USER, GROUP, SBINDIR; ACCOUNTS names the fixture that holds that account with
# ids UID and GID, NOUSER one that holds the group alone.
function(check_answers tool)
  cmake_parse_arguments(PARSE_ARGV 1 a ""
    "LIBDIR;CONFDIR;LDAPRC;USER;GROUP;SBINDIR;ACCOUNTS;NOUSER;UID;GID" "")
  set(dir "${tool}")
  run_tool("${tool}" noaccount --version --version=0.73.2 --version=0.73.3 --ldflags)
  expect("${dir}: --version, requirements, --ldflags" "${out}"
         "0.73.2\nyes\nno\n-L${a_LIBDIR} -Wl,-rpath -Wl,${a_LIBDIR}\n")
  run_tool("${tool}" "${a_ACCOUNTS}" --configfiles)
  report_text(report CONFDIR "${a_CONFDIR}" LDAPRC "${a_LDAPRC}" USER "${a_USER}"
              GROUP "${a_GROUP}" UID "${a_UID}" GID "${a_GID}" SBINDIR "${a_SBINDIR}")
  expect("${dir}: --configfiles" "${out}" "${report}")
  # A database that has neither account, whatever this machine's own database holds.
  run_tool("${tool}" noaccount --configfiles)
  expect("${dir}: missing group" "${err}|${status}"
         "Cannot obtain information for groupid ${a_GROUP}: No such group\n|1")
  run_tool("${tool}" "${a_NOUSER}" --configfiles)
  string(FIND "${err}" "Cannot obtain information for user ${a_USER}: " at)
  expect("${dir}: missing user" "${at}|${status}" "0|1")
  set(tool_failed "${tool_failed}" PARENT_SCOPE)
endfunction()
