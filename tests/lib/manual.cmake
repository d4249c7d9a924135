# SPDX-License-Identifier: BSD-2-Clause
# The manual page: the values it shows, its warnings, and the report it gives.
# Included by tests/lib.cmake.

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
