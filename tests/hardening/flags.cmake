# SPDX-License-Identifier: BSD-2-Clause
# The tool is compiled with the strongest hardening its compiler takes, as CONTRIBUTING
# promises, not with a weaker form of it that the binary could not tell apart. OPTIONS
# are the compile options of the tool's code ("|" between them); EXPECTED the flags
# promised for this compiler and C library (";" between them); GIVEN the caller's own
# flags, which already say some of these; FORTIFIES whether the C library has fortified
# functions, without which no _FORTIFY_SOURCE may be added.
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" options "${OPTIONS}")
set(missing "")
foreach(flag IN LISTS EXPECTED)
  # What a caller's flag of the same kind says it with.
  if(flag MATCHES "_FORTIFY_SOURCE")
    set(family "_FORTIFY_SOURCE")
  elseif(flag MATCHES "stack-protector")
    set(family "stack-protector")
  else()
    set(family "${flag}")
  endif()
  if(GIVEN MATCHES "${family}")
    message(STATUS "the caller's flags set ${family}: ${flag} is not the project's to add")
  elseif(NOT flag IN_LIST options)
    list(APPEND missing "${flag}")
  endif()
endforeach()
if(NOT FORTIFIES AND options MATCHES "_FORTIFY_SOURCE")
  message(FATAL_ERROR "the C library has no fortified functions, yet the tool is compiled "
                      "with _FORTIFY_SOURCE, which then protects nothing: ${options}")
endif()
if(missing)
  message(FATAL_ERROR "the tool is compiled without ${missing}: ${options}")
endif()
message(STATUS "compiled with ${options}")
