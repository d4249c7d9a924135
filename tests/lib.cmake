# SPDX-License-Identifier: BSD-2-Clause
# Helpers for the test scripts that build the project and run what it installs. Include
# it from a script run with cmake -P; SOURCE_DIR, GENERATOR, CXX, NSS_WRAPPER and FIXTURES
# are the script's own variables, and WORK_DIR, where a script has it, a folder of its own.

cmake_minimum_required(VERSION 3.25)
# An option given with an empty value ("LDAPRC ''") is set to the empty value, which
# CMake 3.31 warns about unless told; the helpers read it the same either way.
if(POLICY CMP0174)
  cmake_policy(SET CMP0174 NEW)
endif()

set(tool_failed FALSE)

# Nested builds get an environment of their own: a make or a test driver that runs the
# suite (make -j test, a package manager's test step) leaves its jobserver in MAKEFLAGS,
# and a make that a test starts would then warn that the jobserver is gone.
foreach(variable IN ITEMS MAKEFLAGS MAKELEVEL MFLAGS)
  unset(ENV{${variable}})
endforeach()

# WORK_DIR, WORK_ROOT and ROOT are given below the run's private test root, whose path
# the first test of the run wrote to TEST_ROOT_FILE (tests/root/make.cmake).
if(DEFINED TEST_ROOT_FILE)
  if(NOT EXISTS "${TEST_ROOT_FILE}")
    message(FATAL_ERROR "no test root: ${TEST_ROOT_FILE} is missing; run the tests with "
                        "ctest, which makes the root before the first test that needs it")
  endif()
  file(READ "${TEST_ROOT_FILE}" test_root)
  foreach(variable IN ITEMS WORK_DIR WORK_ROOT ROOT)
    if(DEFINED ${variable})
      set(${variable} "${test_root}/${${variable}}")
    endif()
  endforeach()
endif()

function(fail)
  string(JOIN "" text ${ARGN})
  message(SEND_ERROR "${text}")
  set(tool_failed TRUE PARENT_SCOPE)
endfunction()

# A package build that runs the suite exports its compiler and linker flags, which CMake
# takes into every build configured while they are set. A test that builds the project
# passes them through, as the package build would, and asserts only what this project
# adds; a test whose point is a choice of the project's own (the unhardened build, what
# Debug does) calls this first and says so, so that its build holds the project's flags
# alone. The flags meant for the suite's compiler are never handed to another one
# (configure, below).
set(caller_flag_variables CFLAGS CXXFLAGS CPPFLAGS LDFLAGS)
set(suite_cxx "${CXX}")
function(clear_caller_flags)
  foreach(variable IN LISTS caller_flag_variables)
    unset(ENV{${variable}})
  endforeach()
endfunction()

# Configures the project in DIR with the given -D arguments; sets configure_rc and
# configure_log in the caller. A compiler given in them, or as CXX, that is not the
# suite's own is configured without the caller's flags, which were meant for that one.
function(configure dir)
  set(compiler "${CXX}")
  foreach(arg IN LISTS ARGN)
    if(arg MATCHES "^-DCMAKE_CXX_COMPILER(:[A-Z]+)?=(.*)$")
      set(compiler "${CMAKE_MATCH_2}")
    endif()
  endforeach()
  set(env "")
  if(NOT compiler STREQUAL suite_cxx)
    foreach(variable IN LISTS caller_flag_variables)
      list(APPEND env "--unset=${variable}")
    endforeach()
  endif()
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env ${env}
            "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${dir}" -G "${GENERATOR}"
            "-DCMAKE_CXX_COMPILER=${CXX}" -DBUILD_TESTING=OFF ${ARGN}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(configure_rc "${rc}" PARENT_SCOPE)
  set(configure_log "${out}${err}" PARENT_SCOPE)
endfunction()

function(configure_and_build dir)
  configure("${dir}" ${ARGN})
  if(NOT configure_rc EQUAL 0)
    message(FATAL_ERROR "configure failed:\n${configure_log}")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" --build "${dir}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "build failed:\n${out}")
  endif()
endfunction()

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

# The words that start a command in a mount namespace of its own, where what it binds is
# seen by it alone: as root directly, and as anyone else in a user namespace in which they
# are root (which the machine must allow, as Debian does).
function(private_mounts out)
  execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(uid STREQUAL "0")
    set(${out} unshare --mount PARENT_SCOPE)
  else()
    set(${out} unshare --map-root-user --mount PARENT_SCOPE)
  endif()
endfunction()

# Runs ARGN with the passwd and group files of the fixture ACCOUNTS as /etc/passwd and
# /etc/group of a private /etc in a private mount namespace (tests/account_files.sh, which
# says why a folder rather than the files), where any C library's own files backend reads
# them (nss_wrapper serves dynamically linked glibc programs only): as root directly, and
# as anyone else in a user namespace of their own. Sets out, err and status in the caller.
set(account_files_script "${CMAKE_CURRENT_LIST_DIR}/account_files.sh")
function(run_on_account_files accounts)
  execute_process(COMMAND sh "${account_files_script}" "${FIXTURES}/${accounts}" ${ARGN}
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

# Runs a command that must succeed; stops the script with its output when it does not.
function(run_checked what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE o ERROR_VARIABLE o)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${o}")
  endif()
endfunction()

# Stops the script when a program the test needs is not installed.
function(require_program var name package)
  find_program(${var} ${name})
  if(NOT ${var})
    message(FATAL_ERROR "${name} is not installed; install Debian's ${package}")
  endif()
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

# Fails unless the manual PAGE shows each value of ARGN, written as the build writes
# values into roff, and man reads it without a warning at 80 and at 60 columns.
# MANUAL_PREFIX, the caller's variable where it has one, is the install prefix the page
# was built for.
function(check_manual page)
  file(READ "${page}" text)
  # The break points the page may put into a path are not part of it.
  string(REPLACE "\\:" "" text "${text}")
  # Each argument as it was given: a "]" in a value would stop a list of them from
  # splitting.
  math(EXPR last "${ARGC} - 1")
  foreach(i RANGE 1 ${last})
    set(value "${ARGV${i}}")
    string(REPLACE "\\" "\\e" value "${value}")
    string(REPLACE "-" "\\-" value "${value}")
    string(REPLACE " " "\\ " value "${value}")
    string(FIND "${text}" "\\%${value}" at)
    if(at EQUAL -1)
      fail("${page} does not show '${value}'")
    endif()
  endforeach()
  find_program(MAN man)
  if(MAN)
    # In a UTF-8 locale, whatever the caller's: in the C locale man renders for ASCII and
    # warns about every character beyond it, which the page may rightly hold.
    foreach(width IN ITEMS 80 60)
      execute_process(COMMAND "${CMAKE_COMMAND}" -E env LC_ALL=C.UTF-8 MANWIDTH=${width}
                              "${MAN}" --warnings -l "${page}"
                      OUTPUT_QUIET ERROR_VARIABLE warnings RESULT_VARIABLE rc)
      # The page keeps the install prefix whole, so that a move can rewrite it; where
      # the caller's MANUAL_PREFIX alone is wider than a line less its indent, that line
      # cannot break, rightly. groff 1.22 writes "troff: <standard input>:9: warning
      # [p 1, 2.0i]: can't break line", 1.23 "troff:<standard input>:9: warning [p 1,
      # 2.0i, div 'an-div', 0.0i]: cannot break line", and 1.24 adds " overset by 32n".
      string(LENGTH "${MANUAL_PREFIX}" prefix_length)
      math(EXPR room "${width} - 20")
      if(prefix_length GREATER room)
        string(REGEX REPLACE "troff:[^\n]*: warning[^\n]*: (can't|cannot) break line[^\n]*\n" ""
               warnings "${warnings}")
      endif()
      if(NOT rc EQUAL 0 OR NOT warnings STREQUAL "")
        fail("man --warnings -l ${page} at ${width} columns: ${warnings}")
      endif()
    endforeach()
  endif()
  set(tool_failed "${tool_failed}" PARENT_SCOPE)
endfunction()

# Fails unless the manual PAGE, as man shows it, gives the report that TOOL writes with
# the fixture ACCOUNTS, line for line and key by key (the ids as the words uid and gid).
function(check_manual_report page tool accounts)
  find_program(MAN man)
  if(NOT MAN)
    message(FATAL_ERROR "man is not installed; install Debian's man-db")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env LC_ALL=C.UTF-8 MANWIDTH=4000
                          MAN_KEEP_FORMATTING=0 "${MAN}" -l "${page}"
                  OUTPUT_VARIABLE shown RESULT_VARIABLE rc)
  # Bold and italics come as overstrikes (a character, a backspace, and the character or
  # "_") or, from groff 1.23 on, as terminal escapes (ESC [ ... m).
  string(ASCII 8 backspace)
  string(ASCII 27 escape)
  string(REGEX REPLACE "[^\n]${backspace}" "" shown "${shown}")
  string(REGEX REPLACE "${escape}\\[[0-9;]*m" "" shown "${shown}")
  run_tool("${tool}" "${accounts}" --configfiles)
  string(REGEX REPLACE "\nmailuid=[0-9]+\nmailgid=[0-9]+\n" "\nmailuid=uid\nmailgid=gid\n"
         report "${out}")
  # Key by key, each from its first line in the page, which is the report's; a list
  # would split the values at ";" and keep "[" and "]" together.
  set(page_report "")
  foreach(key IN ITEMS userdb authdaemonrc authldaprc authmysqlrc authpgsqlrc mailuser
                       mailgroup mailuid mailgid sbindir)
    if(shown MATCHES "\n +${key}=([^\n]*)")
      string(APPEND page_report "${key}=${CMAKE_MATCH_1}\n")
    else()
      string(APPEND page_report "(no ${key} line)\n")
    endif()
  endforeach()
  expect("the report in ${page}" "${page_report}" "${report}")
  set(tool_failed "${tool_failed}" PARENT_SCOPE)
endfunction()

# Configures with -DSETTING in DIR/build, which must stop with a message holding REASON.
function(expect_refused dir setting reason)
  file(REMOVE_RECURSE "${dir}/build")
  configure("${dir}/build" "-D${setting}")
  string(REPLACE "\n" " " flat "${configure_log}")
  string(REGEX REPLACE " +" " " flat "${flat}")
  string(FIND "${flat}" "${reason}" at)
  if(configure_rc EQUAL 0 OR at EQUAL -1)
    fail("-D${setting} was not refused with '${reason}':\n${configure_log}")
  endif()
  set(tool_failed "${tool_failed}" PARENT_SCOPE)
endfunction()

# The code block after the marker <!-- KIND: NAME --> in the document FILE.
function(doc_fragment out file kind name)
  file(READ "${file}" text)
  string(FIND "${text}" "<!-- ${kind}: ${name} -->" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${file} has no fragment marked <!-- ${kind}: ${name} -->")
  endif()
  string(SUBSTRING "${text}" ${at} -1 text)
  if(NOT text MATCHES "```[a-z]*\n([^`]*)```")
    message(FATAL_ERROR "${file}: no code block after the ${name} marker")
  endif()
  set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

# The fragment of the README (README, the script's variable) that follows the line
# <!-- consumer: NAME -->.
function(readme_fragment out name)
  doc_fragment(fragment "${README}" consumer "${name}")
  set(${out} "${fragment}" PARENT_SCOPE)
endfunction()

# Sets OUT to a path of the build tree's TOOL that a test can run. A relocatable tool
# (RELOCATABLE=ON, the script's variable) answers for the tree it lies in, which is the
# build folder below the clone, whose path may hold what the tool rightly refuses; it is
# copied into a tree laid out as an install in the script's WORK_DIR instead, its own
# folder BINDIR and its tolvane.pc at TREE_MARK (script variables too).
function(runnable_tool out)
  if(NOT RELOCATABLE)
    set(${out} "${TOOL}" PARENT_SCOPE)
    return()
  endif()
  set(tree "${WORK_DIR}/tree")
  file(COPY "${TOOL}" DESTINATION "${tree}/${BINDIR}")
  get_filename_component(name "${TOOL}" NAME)
  get_filename_component(mark_dir "${tree}${TREE_MARK}" DIRECTORY)
  file(MAKE_DIRECTORY "${mark_dir}")
  file(TOUCH "${tree}${TREE_MARK}")
  set(${out} "${tree}/${BINDIR}/${name}" PARENT_SCOPE)
endfunction()

# Ends a test script: it fails when any check failed.
function(finish_test)
  if(tool_failed)
    get_filename_component(name "${CMAKE_SCRIPT_MODE_FILE}" NAME_WE)
    message(FATAL_ERROR "${name} failed")
  endif()
endfunction()

# Starts a test script in a clean folder of its own.
if(DEFINED WORK_DIR)
  file(REMOVE_RECURSE "${WORK_DIR}")
  file(MAKE_DIRECTORY "${WORK_DIR}")
endif()
