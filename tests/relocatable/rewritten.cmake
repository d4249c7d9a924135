# SPDX-License-Identifier: BSD-2-Clause
# A package manager may rewrite any one path of a fixed install in place, in the tool and
# in the CMake package's values. Each path is held to the rule on its own: rewritten alone
# to a relative path or one with a blank, the tool refuses the answer that carries it and
# the package refuses to be found, each naming that path; padded with "/" in front, both
# give the path it names; a name that is no path may hold a "/". Each path of the build is
# a placeholder of its own, so that it can be rewritten alone.

include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(prefix /srv/tv_rewritten_prefix)
set(confdir /srv/tv_rewritten_confdir)
set(libdir /srv/tv_rewritten_libdir)
set(ldaprc /srv/tv_rewritten_ldap/authldaprc)
set(sbindir /srv/tv_rewritten_sbindir)
configure_and_build("${WORK_DIR}/build" -DCMAKE_BUILD_TYPE=Release
                    "-DCMAKE_INSTALL_PREFIX=${prefix}" "-DTOLVANE_CONFDIR=${confdir}"
                    "-DTOLVANE_LIBDIR=${libdir}" "-DTOLVANE_AUTHLDAPRC=${ldaprc}"
                    "-DTOLVANE_SBINDIR=${sbindir}")
run_checked("staging the install" "${CMAKE_COMMAND}" -E env "DESTDIR=${WORK_DIR}/stage"
            "${CMAKE_COMMAND}" --install "${WORK_DIR}/build")
set(tree "${WORK_DIR}/stage${prefix}")
set(tool "${tree}/bin/tolvane-config")
set(data "${tree}/lib/cmake/Tolvane/TolvaneValues.data")
file(COPY "${tool}" "${data}" DESTINATION "${WORK_DIR}/pristine")

# "key|the path as built|what it is rewritten to|the answer that carries it (- for
# none)|words of the refusal, or - where it is accepted"
set(rows
  "libdir|${libdir}|rel/lib|--ldflags|is not an absolute path"
  "libdir|${libdir}|/a b|--ldflags|byte ' ' is white space"
  "libdir|${libdir}|/a,b|--ldflags|byte ',' splits a -Wl, argument"
  "libdir|${libdir}||--ldflags|is empty"
  "userdb|${confdir}/userdb|rel/userdb|--configfiles|is not an absolute path"
  "authdaemonrc|${confdir}/authdaemonrc|/a b|--configfiles|byte ' ' is white space"
  "authdaemonrc|${confdir}/authdaemonrc|rel/authdaemonrc|--configfiles|is not an absolute path"
  "authmysqlrc|${confdir}/authmysqlrc|rel/authmysqlrc|--configfiles|is not an absolute path"
  "authpgsqlrc|${confdir}/authpgsqlrc|/a$b|--configfiles|byte '$' is syntax"
  "authpgsqlrc|${confdir}/authpgsqlrc|rel/authpgsqlrc|--configfiles|is not an absolute path"
  "authldaprc|${ldaprc}|rel/authldaprc|--configfiles|is not an absolute path"
  "sbindir|${sbindir}|rel/sbin|--configfiles|is not an absolute path"
  "sbindir|${sbindir}|/a b|--configfiles|byte ' ' is white space"
  "confdir|${confdir}|rel/conf|-|is not an absolute path"
  "config_tool|${prefix}/bin/tolvane-config|rel/tolvane-config|-|is not an absolute path"
  "mailgroup|palvern|tv/grp|-|-"
  # Padded with "/" in front, as some package managers pad what they shorten: the path
  # it names, which both give with one "/".
  "sbindir|${sbindir}|///srv/tv_sb|--configfiles|-"
  "libdir|${libdir}|//srv/tv_lib|--ldflags|-")

set(n 0)
foreach(row IN LISTS rows)
  string(REPLACE "|" ";" row "${row}")
  list(GET row 0 key)
  list(GET row 1 built)
  list(GET row 2 rewritten)
  list(GET row 3 answer)
  list(GET row 4 words)
  math(EXPR n "${n} + 1")
  set(what "${key} rewritten to '${rewritten}'")
  # In the tool, the NUL-ended string that is the path, padded with NULs as a package
  # manager pads what it shortens; in the package's values, the key's line. The paths that
  # only the package carries, and the names, stay as built in the tool.
  execute_process(COMMAND "${Python3_EXECUTABLE}" -c [=[
import sys
pristine, tool, data, key, old, new = sys.argv[1:7]
old, new = old.encode(), new.encode()
with open(pristine + "/tolvane-config", "rb") as f:
    binary = f.read()
at = binary.find(b"\0" + old + b"\0")
if key in ("libdir", "userdb", "authdaemonrc", "authmysqlrc", "authpgsqlrc", "authldaprc",
           "sbindir"):
    if at == -1 or binary.find(b"\0" + old + b"\0", at + 1) != -1:
        sys.exit("the tool does not hold %r once" % old)
    binary = binary[:at + 1] + new + b"\0" * (len(old) - len(new)) + binary[at + 1 + len(old):]
with open(tool, "wb") as f:
    f.write(binary)
with open(pristine + "/TolvaneValues.data", "rb") as f:
    values = f.read()
line = b"\n" + key.encode() + b"=" + old + b"\n"
if values.count(line) != 1:
    sys.exit("the package's values do not hold %r once" % line)
with open(data, "wb") as f:
    f.write(values.replace(line, b"\n" + key.encode() + b"=" + new + b"\n"))
]=] "${WORK_DIR}/pristine" "${tool}" "${data}" "${key}" "${built}" "${rewritten}"
    RESULT_VARIABLE rc ERROR_VARIABLE e)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what}: ${e}")
  endif()

  string(REGEX REPLACE "^//+" "/" reported "${rewritten}")
  if(NOT answer STREQUAL "-" AND words STREQUAL "-")
    run_tool("${tool}" account ${answer})
    string(TOLOWER "${key}" lower)
    if(NOT status EQUAL 0 OR NOT "\n${out}" MATCHES "(\n${lower}=|^\n-L)${reported}[ \n]")
      fail("the tool, ${what}: ${answer} does not give '${reported}' (${status}):\n${out}${err}")
    endif()
  elseif(NOT answer STREQUAL "-")
    run_tool("${tool}" account --version ${answer})
    string(REGEX REPLACE "([][\\\\.*+?^$()|])" "\\\\\\1" pattern "'${rewritten}': ${words}")
    expect("the tool, ${what}: ${answer}" "${out}|${status}" "0.73.2\n|1")
    if(NOT err MATCHES "^tolvane-config: cannot report the path ${pattern}[^\n]*\n$")
      fail("the tool, ${what}: ${answer} does not name the path and why in one line:\n${err}")
    endif()
  endif()

  set(found "${WORK_DIR}/find_${n}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -S "${CMAKE_CURRENT_LIST_DIR}/find" -B "${found}"
                          -G "${GENERATOR}" "-DTolvane_DIR=${tree}/lib/cmake/Tolvane"
                          "-DVALUES=${found}/values"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE o ERROR_VARIABLE o)
  file(READ "${found}/values" values)
  string(TOUPPER "${key}" name)
  if(words STREQUAL "-")
    string(TOLOWER "${key}" lower)
    if(NOT values MATCHES "^found=1\n" OR
       (key MATCHES "^(libdir|userdb|sbindir)$" AND NOT values MATCHES "\n${lower}=${reported}\n"))
      fail("the CMake package, ${what}: not found with it:\n${values}${o}")
    endif()
  else()
    string(FIND "${values}" "Tolvane_${name} '${rewritten}' cannot be reported: ${words}" at)
    if(NOT values MATCHES "^found=(0|FALSE)\n" OR at EQUAL -1)
      fail("the CMake package, ${what}: not refused with '${words}':\n${values}${o}")
    endif()
  endif()
  file(REMOVE_RECURSE "${found}")
endforeach()

finish_test()
