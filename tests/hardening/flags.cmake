# SPDX-License-Identifier: BSD-2-Clause
# The tool is compiled with the strongest hardening its compiler takes, as the README
# says, not with a weaker form of it that the binary could not tell apart: OPTIONS are the
# compile options of the tool's code ("|" between them), STRONG says whether the compiler
# takes -fstack-protector-strong, and FORTIFY_LEVEL the _FORTIFY_SOURCE level configure
# found the compiler able to give (empty where the caller's flags or the compiler set it).
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" options "${OPTIONS}")
set(missing "")
if(STRONG AND NOT "-fstack-protector-strong" IN_LIST options)
  list(APPEND missing -fstack-protector-strong)
endif()
if(FORTIFY_LEVEL AND NOT "-D_FORTIFY_SOURCE=${FORTIFY_LEVEL}" IN_LIST options)
  list(APPEND missing "-D_FORTIFY_SOURCE=${FORTIFY_LEVEL}")
endif()
if(missing)
  message(FATAL_ERROR "the tool is compiled without ${missing}: ${options}")
endif()
message(STATUS "compiled with ${options}")
