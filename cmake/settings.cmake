# Checks the installation settings and turns them into C string literals for the
# generated header.

set(_tolvane_settings
  TOLVANE_LIBDIR TOLVANE_CONFDIR TOLVANE_AUTHLDAPRC TOLVANE_MAILUSER TOLVANE_MAILGROUP
  TOLVANE_SBINDIR)

# Every answer is line-based, so a value with a line break in it would make a caller read
# a line that is not there. The linker-flags line is split on white space by its callers,
# so a library directory with white space would turn into several words.
function(tolvane_check_settings)
  set(project_version "${PROJECT_VERSION}")
  foreach(name IN LISTS _tolvane_settings ITEMS project_version)
    if("${${name}}" MATCHES "[\r\n]")
      message(FATAL_ERROR "${name} holds a line break; every answer of the tool is one line "
                          "per value, so it cannot report this value: ${${name}}")
    endif()
  endforeach()
  if("${TOLVANE_LIBDIR}" MATCHES "[ \t]")
    message(FATAL_ERROR "TOLVANE_LIBDIR holds white space, which would split the --ldflags "
                        "line into extra words: '${TOLVANE_LIBDIR}'")
  endif()
  if(TOLVANE_LIBDIR STREQUAL "")
    message(FATAL_ERROR "TOLVANE_LIBDIR is empty; --ldflags needs the library's directory")
  endif()
endfunction()

# Escapes a value for use inside a C string literal.
function(tolvane_c_literal out value)
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\"" "\\\"" value "${value}")
  set(${out} "\"${value}\"" PARENT_SCOPE)
endfunction()
