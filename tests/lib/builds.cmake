# SPDX-License-Identifier: BSD-2-Clause
# Configuring and building the project, and reconfiguring a copy of a configured tree;
# commands and programs a script cannot do without.
# Included by tests/lib.cmake.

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

# Configures a copy of the configured tree PRISTINE in DIR with ARGN, -D or -C arguments,
# the cache entries NAMES ("|" between them, or none) of which are left out of the copy, and with
# them what configure derived from them, so that they are set as on a first configure.
# The compiler found for PRISTINE is copied too, so that this costs a reconfigure rather
# than a fresh configure; the build's own sources are not, so that a configure that
# writes them before it stops is still seen. Sets configure_rc and configure_log.
function(reconfigure_copy pristine dir names)
  file(READ "${pristine}/CMakeCache.txt" cache)
  # Each line matched after its line break (a list of the lines would split values at
  # ";"), and an entry with the help lines above it, which the cache may not hold alone.
  set(cache "\n${cache}")
  if(NOT names STREQUAL "")
    string(REGEX REPLACE "(\n//[^\n]*)*\n(${names})(-ADVANCED)?:[^\n]*" "" cache "${cache}")
    string(REGEX REPLACE "(\n//[^\n]*)*\n_(${names})_DERIVED:[^\n]*" "" cache "${cache}")
  endif()
  string(REGEX REPLACE "\nCMAKE_CACHEFILE_DIR:INTERNAL=[^\n]*"
         "\nCMAKE_CACHEFILE_DIR:INTERNAL=${dir}" cache "${cache}")
  file(REMOVE_RECURSE "${dir}")
  file(WRITE "${dir}/CMakeCache.txt" "${cache}")
  file(COPY "${pristine}/CMakeFiles/${CMAKE_VERSION}" DESTINATION "${dir}/CMakeFiles")
  # Each argument handed on as the caller wrote it, as a bracket argument: a plain
  # ${ARGN} would drop the escape of a ";" that a refused value holds, and configure would
  # then split it in two.
  set(equals "=")
  while("${ARGV}" MATCHES "]${equals}]")
    string(APPEND equals "=")
  endwhile()
  set(code "configure([${equals}[${dir}]${equals}]")
  if(ARGC GREATER 3)
    math(EXPR last "${ARGC} - 1")
    foreach(index RANGE 3 ${last})
      string(APPEND code " [${equals}[${ARGV${index}}]${equals}]")
    endforeach()
  endif()
  cmake_language(EVAL CODE "${code})")
  set(configure_rc "${configure_rc}" PARENT_SCOPE)
  set(configure_log "${configure_log}" PARENT_SCOPE)
endfunction()

# Configures the defaults in DIR, the tree that reconfigure_copy copies, once per script.
function(configure_pristine dir)
  if(NOT EXISTS "${dir}/CMakeCache.txt")
    configure("${dir}")
    if(NOT configure_rc EQUAL 0)
      message(FATAL_ERROR "the defaults did not configure:\n${configure_log}")
    endif()
  endif()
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

# Configures with -DSETTING in DIR/build, which must stop with a message holding REASON:
# a copy of the script's one tree of the defaults, WORK_DIR/pristine, reconfigured.
function(expect_refused dir setting reason)
  configure_pristine("${WORK_DIR}/pristine")
  string(REGEX MATCH "^[^=]*" name "${setting}")
  reconfigure_copy("${WORK_DIR}/pristine" "${dir}/build" "${name}" "-D${setting}")
  string(REPLACE "\n" " " flat "${configure_log}")
  string(REGEX REPLACE " +" " " flat "${flat}")
  string(FIND "${flat}" "${reason}" at)
  if(configure_rc EQUAL 0 OR at EQUAL -1)
    fail("-D${setting} was not refused with '${reason}':\n${configure_log}")
  endif()
  set(tool_failed "${tool_failed}" PARENT_SCOPE)
endfunction()
