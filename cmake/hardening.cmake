# SPDX-License-Identifier: BSD-2-Clause
# The hardening that distributions build every program with, for those who build from
# the README: what Debian's hardening=+all gives. Each flag is used only where the
# compiler and linker take it, and only where the caller's own flags do not already say
# it, so that a distribution's flags are never doubled into a conflict. A build of type
# None is the caller's alone: it gets nothing from here.
#
# Every check's result is kept under a name made from the compiler and the flags it ran
# with, so that a reconfigure with other flags checks again instead of reusing an answer
# that no longer holds.

include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)
include(CheckCXXSourceCompiles)

option(TOLVANE_HARDENING "Build the tool as distributions harden it: PIE, stack \
protector, _FORTIFY_SOURCE, stack clash and control-flow protection, full RELRO with \
BIND_NOW, a non-executable stack" ON)

# A key for the compiler and every flag a check runs with.
function(tolvane_flags_key out)
  string(TOUPPER "${CMAKE_BUILD_TYPE}" type)
  string(MD5 key "${CMAKE_CXX_COMPILER};${CMAKE_CXX_FLAGS};${CMAKE_CXX_FLAGS_${type}};\
${CMAKE_EXE_LINKER_FLAGS};${CMAKE_EXE_LINKER_FLAGS_${type}};${CMAKE_SYSROOT};${ARGN}")
  string(SUBSTRING "${key}" 0 12 key)
  set(${out} "${key}" PARENT_SCOPE)
endfunction()

# Sets OUT to whether the compiler takes FLAG, checked once for these flags.
function(tolvane_compiler_takes out flag)
  tolvane_flags_key(key "${flag}")
  check_cxx_compiler_flag("${flag}" TOLVANE_TAKES_${key})
  set(${out} "${TOLVANE_TAKES_${key}}" PARENT_SCOPE)
endfunction()

function(tolvane_linker_takes out flag)
  tolvane_flags_key(key "${flag}")
  check_linker_flag(CXX "${flag}" TOLVANE_LINKS_${key})
  set(${out} "${TOLVANE_LINKS_${key}}" PARENT_SCOPE)
endfunction()

# Sets OUT to whether SOURCE compiles (and links) with the flags of this configure.
function(tolvane_compiles out source)
  tolvane_flags_key(key "${source}")
  check_cxx_source_compiles("${source}" TOLVANE_COMPILES_${key})
  set(${out} "${TOLVANE_COMPILES_${key}}" PARENT_SCOPE)
endfunction()

# Adds the hardening to TARGET, an executable, and to the libraries it links (ARGN).
function(tolvane_harden target)
  string(TOUPPER "${CMAKE_BUILD_TYPE}" type)
  if(NOT TOLVANE_HARDENING OR type STREQUAL "NONE")
    return()
  endif()
  set(given "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${type}}")
  set(given_link "${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_EXE_LINKER_FLAGS_${type}}")
  set(compile "")
  set(link "")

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
  # flags, or by a compiler that defines it itself.
  if(NOT type MATCHES "^(DEBUG|)$" AND NOT given MATCHES "_FORTIFY_SOURCE")
    tolvane_compiles(predefined "#ifndef _FORTIFY_SOURCE
#error not defined
#endif
int main() { return 0; }")
    if(NOT predefined)
      # Level 3 also checks copies whose sizes are only known at run time; it needs a
      # compiler with __builtin_dynamic_object_size.
      tolvane_compiles(level3 "int main(int argc, char **) { char b[4]; \
return static_cast<int>(__builtin_dynamic_object_size(b + argc, 0)); }")
      if(level3)
        list(APPEND compile -D_FORTIFY_SOURCE=3)
      else()
        list(APPEND compile -D_FORTIFY_SOURCE=2)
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

  # Position-independent, so that the tool's own code is loaded at a random address too;
  # asked for, where a compiler's default may say otherwise.
  include(CheckPIESupported)
  check_pie_supported(OUTPUT_VARIABLE why LANGUAGES CXX)
  if(CMAKE_CXX_LINK_PIE_SUPPORTED)
    set_target_properties(${target} ${ARGN} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  endif()

  foreach(t IN ITEMS ${target} ${ARGN})
    target_compile_options(${t} PRIVATE ${compile})
  endforeach()
  target_link_options(${target} PRIVATE ${link})
endfunction()
