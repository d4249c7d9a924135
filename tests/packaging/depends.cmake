# SPDX-License-Identifier: BSD-2-Clause
# Holds the dependency list of each recipe to its column of tests/build_depends, both
# ways: a package that the table names and the recipe does not list, or that the recipe
# lists and the table does not name, fails, as does one listed for the wrong step
# (Debian's <!nocheck>, Arch's checkdepends). Every Debian name must also be in
# tests/packages, which the suite's own runs install. Then each listed package is taken
# out of its recipe in turn, and the check must miss it: a list that the reading below
# did not see whole would pass here without proving anything.
include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")

set(table_file "${SOURCE_DIR}/tests/build_depends")
set(control_file "${SOURCE_DIR}/packaging/debian/control")
set(spec_file "${SOURCE_DIR}/packaging/rpm/tolvane-config.spec")
set(pkgbuild_file "${SOURCE_DIR}/packaging/arch/PKGBUILD")

# The table: sets table_debian, table_rpm and table_arch to their entries, each
# "build:name" or "check:name" (RPM's kinds are all "any").
file(STRINGS "${table_file}" rows)
foreach(distribution IN ITEMS debian rpm arch)
  set(table_${distribution} "")
endforeach()
foreach(row IN LISTS rows)
  if(row MATCHES "^#" OR row MATCHES "^[ \t]*$")
    continue()
  endif()
  if(NOT row MATCHES "^(build|check)[ \t]+([^ \t]+)[ \t]+([^ \t]+)[ \t]+([^ \t]+)[ \t]*$")
    message(FATAL_ERROR "tests/build_depends: not a row of four columns: '${row}'")
  endif()
  set(kind "${CMAKE_MATCH_1}")
  set(debian "${CMAKE_MATCH_2}")
  set(rpm "${CMAKE_MATCH_3}")
  set(arch "${CMAKE_MATCH_4}")
  if(NOT debian STREQUAL "-")
    list(APPEND table_debian "${kind}:${debian}")
  endif()
  if(NOT rpm STREQUAL "-")
    list(APPEND table_rpm "any:${rpm}")
  endif()
  if(NOT arch STREQUAL "-")
    list(APPEND table_arch "${kind}:${arch}")
  endif()
endforeach()

# Debian's Build-Depends field of the control TEXT, as "build:name" and "check:name"
# (<!nocheck>) entries in OUT. Version relations, architectures and alternatives' other
# names are left out: the table holds names.
function(read_control out text)
  if(NOT text MATCHES "\nBuild-Depends:([^\n]*(\n[ \t][^\n]*)*)")
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  string(REPLACE "\n" " " field "${CMAKE_MATCH_1}")
  string(REPLACE "," ";" items "${field}")
  set(entries "")
  foreach(item IN LISTS items)
    string(STRIP "${item}" item)
    if(item STREQUAL "")
      continue()
    endif()
    set(kind build)
    if(item MATCHES "<!nocheck>")
      set(kind check)
    endif()
    string(REGEX MATCH "^[a-z0-9][a-z0-9.+-]*" name "${item}")
    list(APPEND entries "${kind}:${name}")
  endforeach()
  set(${out} "${entries}" PARENT_SCOPE)
endfunction()

# The BuildRequires of the RPM recipe TEXT, as "any:name" entries in OUT: one or more a
# line, separated by blanks or commas, each maybe with a version relation.
function(read_spec out text)
  string(REGEX MATCHALL "(^|\n)BuildRequires:[^\n]*" lines "${text}")
  set(entries "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^\n?BuildRequires:" "" line "${line}")
    # A version relation and its version are one word apart from the name.
    string(REGEX REPLACE "[<>=]+[ \t]*[^ \t,]+" "" line "${line}")
    string(REGEX MATCHALL "[^ \t,]+" names "${line}")
    foreach(name IN LISTS names)
      list(APPEND entries "any:${name}")
    endforeach()
  endforeach()
  set(${out} "${entries}" PARENT_SCOPE)
endfunction()

# The makedepends ("build:") and checkdepends ("check:") arrays of the PKGBUILD TEXT in
# OUT; an array may span lines, and a name may carry a version relation.
function(read_pkgbuild out text)
  set(entries "")
  set(arrays makedepends checkdepends)
  set(kinds build check)
  foreach(array kind IN ZIP_LISTS arrays kinds)
    if(text MATCHES "\n${array}=\\(([^)]*)\\)")
      string(REGEX MATCHALL "'[^']*'|\"[^\"]*\"|[^ \t\n'\"]+" words "${CMAKE_MATCH_1}")
      foreach(word IN LISTS words)
        string(REGEX REPLACE "^['\"]|['\"]$" "" word "${word}")
        string(REGEX REPLACE "[<>=].*$" "" word "${word}")
        if(NOT word STREQUAL "")
          list(APPEND entries "${kind}:${word}")
        endif()
      endforeach()
    endif()
  endforeach()
  set(${out} "${entries}" PARENT_SCOPE)
endfunction()

# Sets OUT to what LISTED (a recipe's entries) and EXPECTED (its column) disagree on, one
# line each, or to nothing.
function(compare out listed expected)
  set(lines "")
  foreach(entry IN LISTS expected)
    if(NOT entry IN_LIST listed)
      list(APPEND lines "not listed: ${entry}")
    endif()
  endforeach()
  foreach(entry IN LISTS listed)
    if(NOT entry IN_LIST expected)
      list(APPEND lines "not in tests/build_depends: ${entry}")
    endif()
  endforeach()
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

file(READ "${control_file}" control)
file(READ "${spec_file}" rpm_recipe)
file(READ "${pkgbuild_file}" pkgbuild)
set(debian_text "${control}")
set(rpm_text "${rpm_recipe}")
set(arch_text "${pkgbuild}")
set(debian_reader read_control)
set(rpm_reader read_spec)
set(arch_reader read_pkgbuild)
set(debian_what "packaging/debian/control's Build-Depends")
set(rpm_what "packaging/rpm/tolvane-config.spec's BuildRequires")
set(arch_what "packaging/arch/PKGBUILD's makedepends and checkdepends")

foreach(distribution IN ITEMS debian rpm arch)
  cmake_language(CALL ${${distribution}_reader} listed "${${distribution}_text}")
  compare(differences "${listed}" "${table_${distribution}}")
  if(differences)
    list(JOIN differences "\n  " differences)
    fail("${${distribution}_what} and the ${distribution} column of tests/build_depends "
         "differ:\n  ${differences}")
  endif()
  list(LENGTH listed count)
  message(STATUS "${${distribution}_what}: ${count} packages, as tests/build_depends has them")

  # Each package taken out of the recipe's text, as an edit by hand would: the check must
  # then miss exactly that one.
  foreach(entry IN LISTS listed)
    string(REGEX REPLACE "^[a-z]+:" "" name "${entry}")
    string(REGEX REPLACE "([.+])" "\\\\\\1" quoted "${name}")
    set(text "${${distribution}_text}")
    if(distribution STREQUAL "debian")
      # An entry and the comma after it; the field's last one, with the comma before it.
      set(entry_words "${quoted}( \\([^)]*\\))?( <[^>]*>)?")
      string(REGEX REPLACE "([:,][ \t\n]*)${entry_words}[ \t]*," "\\1" dropped "${text}")
      if(dropped STREQUAL text)
        string(REGEX REPLACE ",[ \t\n]*${entry_words}[ \t]*\n" "\n" dropped "${text}")
      endif()
    elseif(distribution STREQUAL "rpm")
      string(REGEX REPLACE "\nBuildRequires:[ \t]*${quoted}([ \t][^\n]*)?\n" "\n" dropped
             "${text}")
    else()
      string(REGEX REPLACE "'${quoted}'" "" dropped "${text}")
    endif()
    if(dropped STREQUAL text)
      fail("could not take ${name} out of ${${distribution}_what} to check that its loss "
           "is seen")
      continue()
    endif()
    cmake_language(CALL ${${distribution}_reader} without "${dropped}")
    compare(seen "${without}" "${listed}")
    if(NOT seen STREQUAL "not listed: ${entry}")
      fail("${${distribution}_what} without ${name} reads as '${seen}', not as the loss of "
           "${entry} alone")
    endif()
  endforeach()
endforeach()

# The suite's own runs (tests/run.sh, the release roots) install tests/packages: it must
# hold every package the Debian build needs, or they would pass where a build daemon fails.
file(STRINGS "${SOURCE_DIR}/tests/packages" packages REGEX "^[^#]")
foreach(entry IN LISTS table_debian)
  string(REGEX REPLACE "^[a-z]+:" "" name "${entry}")
  if(NOT name STREQUAL "debhelper-compat" AND NOT name IN_LIST packages)
    fail("tests/packages lacks ${name}, which packaging/debian/control's Build-Depends lists")
  endif()
endforeach()
finish_test()
