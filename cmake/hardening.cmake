# SPDX-License-Identifier: BSD-2-Clause
# The hardening that distributions build every program with, for those who build from
# the README: what Debian's hardening=+all gives. Each flag is used only where the
# compiler and linker take it, and only where the caller's own flags do not already say
# it, so that a distribution's flags are never doubled into a conflict. A build of type
# None is the caller's alone: it gets nothing from here. Each build type is decided on its
# own flags, also in a multi-config generator, where the choice is made per configuration
# with generator expressions.
#
# Every check is named for what it asks (TOLVANE_HAS_FORTIFY_3) and kept with a key of the
# compiler and the flags it ran with, so that a reconfigure with other flags checks again
# instead of reusing an answer that no longer holds. The checks themselves are quiet: one
# line per build type says what was decided, since a check's "Failed" would read as an
# error in a configure that succeeds.

include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)
include(CheckCXXSourceCompiles)

option(TOLVANE_HARDENING "Build the tool as distributions harden it: PIE, stack \
protector, _FORTIFY_SOURCE, stack clash and control-flow protection, full RELRO with \
BIND_NOW, a non-executable stack" ON)

# The build types this configure builds: the one given, or a multi-config generator's.
function(tolvane_build_types out)
  get_property(multi GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
  if(multi)
    set(${out} ${CMAKE_CONFIGURATION_TYPES} PARENT_SCOPE)
  else()
    set(${out} "${CMAKE_BUILD_TYPE}" PARENT_SCOPE)
  endif()
endfunction()

# Forgets the cached result NAME when the compiler or the flags changed since it was
# found, so that the check that follows runs again.
function(_tolvane_keyed name)
  tolvane_build_types(types)
  set(flags "")
  foreach(type IN LISTS types)
    string(TOUPPER "${type}" type)
    string(APPEND flags ";${CMAKE_CXX_FLAGS_${type}};${CMAKE_EXE_LINKER_FLAGS_${type}}")
  endforeach()
  string(MD5 key "${CMAKE_CXX_COMPILER};${CMAKE_CXX_FLAGS};${CMAKE_EXE_LINKER_FLAGS};\
${CMAKE_SYSROOT};${flags}")
  if(NOT "$CACHE{${name}_KEY}" STREQUAL "${key}")
    unset(${name} CACHE)
    set(${name}_KEY "${key}" CACHE INTERNAL "")
  endif()
endfunction()

# The check name for FLAG: -fstack-protector-strong gives FSTACK_PROTECTOR_STRONG.
function(_tolvane_flag_name out flag)
  string(REGEX REPLACE "^LINKER:" "" flag "${flag}")
  string(MAKE_C_IDENTIFIER "${flag}" name)
  string(TOUPPER "${name}" name)
  string(REGEX REPLACE "^_+" "" name "${name}")
  set(${out} "${name}" PARENT_SCOPE)
endfunction()

# Sets OUT to whether the compiler takes FLAG.
function(tolvane_compiler_takes out flag)
  _tolvane_flag_name(name "${flag}")
  _tolvane_keyed(TOLVANE_COMPILER_TAKES_${name})
  set(CMAKE_REQUIRED_QUIET ON)
  check_cxx_compiler_flag("${flag}" TOLVANE_COMPILER_TAKES_${name})
  set(${out} "${TOLVANE_COMPILER_TAKES_${name}}" PARENT_SCOPE)
endfunction()

function(tolvane_linker_takes out flag)
  _tolvane_flag_name(name "${flag}")
  _tolvane_keyed(TOLVANE_LINKER_TAKES_${name})
  set(CMAKE_REQUIRED_QUIET ON)
  check_linker_flag(CXX "${flag}" TOLVANE_LINKER_TAKES_${name})
  set(${out} "${TOLVANE_LINKER_TAKES_${name}}" PARENT_SCOPE)
endfunction()

# Sets OUT to whether SOURCE compiles (and links) with the flags of this configure; the
# check is kept as TOLVANE_<NAME>.
function(tolvane_compiles out name source)
  _tolvane_keyed(TOLVANE_${name})
  set(CMAKE_REQUIRED_QUIET ON)
  check_cxx_source_compiles("${source}" TOLVANE_${name})
  set(${out} "${TOLVANE_${name}}" PARENT_SCOPE)
endfunction()

# The hardening for the build type TYPE (upper case) that the caller's flags leave to
# this project: sets COMPILE_OUT and LINK_OUT to the flags, and NOTE_OUT to what was
# decided otherwise.
function(_tolvane_hardening_of type compile_out link_out note_out)
  set(given "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${type}}")
  set(given_link "${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_EXE_LINKER_FLAGS_${type}}")
  set(compile "")
  set(link "")
  set(note "")

  if(NOT given MATCHES "-f(no-)?stack-protector")
    tolvane_compiler_takes(ok -fstack-protector-strong)
    if(ok)
      list(APPEND compile -fstack-protector-strong)
    endif()
  endif()
  if(NOT given MATCHES "-f(no-)?stack-clash-protection")
    tolvane_compiler_takes(ok -fstack-clash-protection)
    if(ok)
      list(APPEND compile -fstack-clash-protection)
    endif()
  endif()
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$" AND
     NOT given MATCHES "-fcf-protection")
    tolvane_compiler_takes(ok -fcf-protection)
    if(ok)
      list(APPEND compile -fcf-protection)
    endif()
  endif()

  # _FORTIFY_SOURCE needs optimisation, and must not be defined twice: by the caller's
  # flags, or by a compiler that defines it itself. It asks the C library for checked
  # forms of its functions, which glibc has (__USE_FORTIFY_LEVEL) and the BSDs' headers
  # (__SSP_FORTIFY_LEVEL), and musl has not: there it would protect nothing, so it is
  # neither added nor announced.
  set(CMAKE_REQUIRED_FLAGS "-O2 -D_FORTIFY_SOURCE=2")
  tolvane_compiles(fortifies C_LIBRARY_FORTIFIES "#include <stdio.h>
#if !defined(__USE_FORTIFY_LEVEL) && !defined(__SSP_FORTIFY_LEVEL)
#error no fortified functions
#endif
int main() { return 0; }")
  unset(CMAKE_REQUIRED_FLAGS)
  if(type MATCHES "^(DEBUG|)$")
    set(note "no _FORTIFY_SOURCE without optimisation")
  elseif(given MATCHES "_FORTIFY_SOURCE")
    set(note "_FORTIFY_SOURCE as the caller's flags give it")
  elseif(NOT fortifies)
    set(note "no _FORTIFY_SOURCE: the C library has no fortified functions")
  else()
    tolvane_compiles(predefined COMPILER_DEFINES_FORTIFY "#ifndef _FORTIFY_SOURCE
#error not defined
#endif
int main() { return 0; }")
    if(predefined)
      set(note "_FORTIFY_SOURCE as the compiler defines it")
    else()
      # Level 3 also checks copies whose sizes are only known at run time; it needs a
      # compiler with __builtin_dynamic_object_size.
      tolvane_compiles(level3 HAS_FORTIFY_3 "int main(int argc, char **) { char b[4]; \
return static_cast<int>(__builtin_dynamic_object_size(b + argc, 0)); }")
      if(level3)
        list(APPEND compile -D_FORTIFY_SOURCE=3)
      else()
        list(APPEND compile -D_FORTIFY_SOURCE=2)
        set(note "_FORTIFY_SOURCE=2: the compiler has no __builtin_dynamic_object_size")
      endif()
    endif()
  endif()

  foreach(option IN ITEMS relro now noexecstack)
    if(NOT given_link MATCHES "-z,${option}|-z ${option}")
      tolvane_linker_takes(ok "LINKER:-z,${option}")
      if(ok)
        list(APPEND link "LINKER:-z,${option}")
      endif()
    endif()
  endforeach()
  set(${compile_out} "${compile}" PARENT_SCOPE)
  set(${link_out} "${link}" PARENT_SCOPE)
  set(${note_out} "${note}" PARENT_SCOPE)
endfunction()

# Adds the hardening to TARGET, an executable, and to the libraries it links (ARGN).
function(tolvane_harden target)
  if(NOT TOLVANE_HARDENING)
    message(STATUS "Hardening: off (TOLVANE_HARDENING)")
    return()
  endif()
  tolvane_build_types(types)
  list(LENGTH types count)
  set(all_given "${CMAKE_CXX_FLAGS} ${CMAKE_EXE_LINKER_FLAGS}")
  foreach(config IN LISTS types)
    string(TOUPPER "${config}" type)
    string(APPEND all_given " ${CMAKE_CXX_FLAGS_${type}} ${CMAKE_EXE_LINKER_FLAGS_${type}}")
    if(type STREQUAL "NONE")
      message(STATUS "Hardening ${config}: none, the build type None is the caller's alone")
      continue()
    endif()
    _tolvane_hardening_of("${type}" compile link note)
    string(REPLACE ";" " " said "${compile};${link}")
    string(REPLACE "LINKER:-z," "-z " said "${said}")
    if(note)
      string(APPEND said "; ${note}")
    endif()
    message(STATUS "Hardening ${config}: ${said}")
    # One build type is all a single-config generator builds; several are told apart
    # when the build runs.
    if(count GREATER 1 OR NOT config STREQUAL "")
      list(TRANSFORM compile REPLACE "^(.+)$" "$<$<CONFIG:${config}>:\\1>")
      list(TRANSFORM link REPLACE "^(.+)$" "$<$<CONFIG:${config}>:\\1>")
    endif()
    foreach(t IN ITEMS ${target} ${ARGN})
      target_compile_options(${t} PRIVATE ${compile})
    endforeach()
    target_link_options(${target} PRIVATE ${link})
  endforeach()

  # Position-independent, so that the tool's own code is loaded at a random address too;
  # asked for, where a compiler's default may say otherwise. A caller who chose, with
  # CMAKE_POSITION_INDEPENDENT_CODE or their own flags, keeps their choice, in every
  # build type: CMake then adds its -no-pie for OFF itself.
  include(CheckPIESupported)
  check_pie_supported(OUTPUT_VARIABLE why LANGUAGES CXX)
  if(DEFINED CMAKE_POSITION_INDEPENDENT_CODE)
    message(STATUS "Hardening: position-independent as CMAKE_POSITION_INDEPENDENT_CODE "
                   "says (${CMAKE_POSITION_INDEPENDENT_CODE})")
  elseif(all_given MATCHES "(^| )-(fno-pie|fno-PIE|fno-pic|fno-PIC|no-pie)( |$)")
    message(STATUS "Hardening: not position-independent, as the caller's flags say")
  elseif(CMAKE_CXX_LINK_PIE_SUPPORTED)
    set_target_properties(${target} ${ARGN} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  endif()
endfunction()
