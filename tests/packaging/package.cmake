# SPDX-License-Identifier: BSD-2-Clause
# What the package build tests share: the release tarball taken from the fixture with its
# sum checked, the words that run a package manager as an ordinary user, and the check of
# a package's files against PACKAGING.md's table of installed files. VERSION and
# PACKAGING (the guide's path) are the scripts' variables.
include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")

set(release "tolvane-config-${VERSION}")

# The release the fixture package_tarball made: the tarball with its .sha256 and .asc, and
# the recipes published for it, in recipes/.
set(release_dir "${WORK_ROOT}/packaging_tarball")
set(published "${release_dir}/recipes")

# The part of the suite that each package build's check step runs here: the GoogleTest
# cases (which always run), the end-to-end suites on the files backend, what the tool
# links and its hardening, all on the tool the recipe built with its flags. That is what
# shows the check step runs and passes; the whole suite runs elsewhere under each
# distribution's flags (tests/packaging/flags.sh) and, for Debian's package, in a build
# daemon's root (tests/releases/buildd.sh). The recipes pass ctest no arguments, so the
# part is given to the package's configure in the environment (tests/labels.cmake).
set(package_check_only "^(test_root_(make|remove)|files_.*|links_only_libc|hardening_tool)$")

# Copies the release tarball and its .sha256 and .asc files from the fixture into DIR,
# and stops unless sha256sum -c holds the copy to the sum, as a packager checks a
# download. Sets tarball in the caller to the copy.
function(take_tarball dir)
  set(from "${release_dir}")
  file(MAKE_DIRECTORY "${dir}")
  file(COPY "${from}/${release}.tar.gz" "${from}/${release}.tar.gz.sha256"
            "${from}/${release}.tar.gz.asc" DESTINATION "${dir}")
  execute_process(COMMAND sha256sum -c "${release}.tar.gz.sha256" WORKING_DIRECTORY "${dir}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the release tarball does not match its sum:\n${out}")
  endif()
  set(tarball "${dir}/${release}.tar.gz" PARENT_SCOPE)
endfunction()

# The words that start a command as an ordinary user, as makepkg demands and rpmbuild
# should be run: as root, nobody and nogroup in a user namespace of their own, in which
# root's files (this test's folder among them) are nobody's, so that they can build in it
# while they hold none of root's rights outside; as anyone else, they are that user.
function(ordinary_user out)
  execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(uid STREQUAL "0")
    set(words unshare --user --map-user=65534 --map-group=65534)
    # A chroot (a build daemon's, or a release root of the suite's own) may make no user
    # namespace, whoever asks; the package build then cannot run as an ordinary user
    # here, which is said as a skip rather than passed over or run as root.
    execute_process(COMMAND ${words} true RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
      message(STATUS "package build skipped: no user namespace can be made here for an "
                     "ordinary user to build in (${err})")
      message(FATAL_ERROR "skipped")
    endif()
    set(${out} ${words} PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

# Sets OUT to the files that PACKAGING.md's table says an install holds, each as its path
# below / in a package whose prefix is /usr, with the libraries' folder LIBDIR (below
# /usr) and the manual's name followed by MAN_SUFFIX (the compressor's, where the package
# manager compresses manuals).
function(installed_files out)
  cmake_parse_arguments(PARSE_ARGV 1 a "" "LIBDIR;MAN_SUFFIX" "")
  file(STRINGS "${PACKAGING}" lines)
  set(files "")
  set(in_table FALSE)
  foreach(line IN LISTS lines)
    if(line STREQUAL "| File | Where |")
      set(in_table TRUE)
    elseif(in_table AND NOT line MATCHES "^\\|")
      break()
    elseif(in_table AND line MATCHES "^\\| (.*) \\| `<([a-z]+)>([^`]*)`")
      set(names "${CMAKE_MATCH_1}")
      set(place "${CMAKE_MATCH_2}")
      set(below "${CMAKE_MATCH_3}")
      set(suffix "")
      if(place STREQUAL "bindir")
        set(folder "usr/bin")
      elseif(place STREQUAL "mandir")
        set(folder "usr/share/man")
        set(suffix "${a_MAN_SUFFIX}")
      elseif(place STREQUAL "libdir")
        set(folder "usr/${a_LIBDIR}")
      elseif(place STREQUAL "archdir")
        # The libraries' folder less a triplet of its own.
        string(REGEX REPLACE "/[^/]+-[^/]+$" "" base "${a_LIBDIR}")
        set(folder "usr/${base}/<triplet>/tolvane-config")
      else()
        message(FATAL_ERROR "PACKAGING.md's table names a folder <${place}> this test "
                            "does not know:\n${line}")
      endif()
      string(REGEX MATCHALL "`[^`]+`" quoted "${names}")
      foreach(name IN LISTS quoted)
        string(REPLACE "`" "" name "${name}")
        list(APPEND files "${folder}${below}/${name}${suffix}")
      endforeach()
    endif()
  endforeach()
  list(LENGTH files count)
  if(count EQUAL 0)
    message(FATAL_ERROR "no table of installed files (| File | Where |) in ${PACKAGING}")
  endif()
  set(${out} "${files}" PARENT_SCOPE)
endfunction()

# Fails unless the files (not folders) of the package WHAT, PACKAGED, are exactly the
# EXPECTED ones and, besides them, one file matching each regular expression of EXTRA:
# what the package manager adds of its own (a licence, a changelog).
function(expect_package_files what packaged)
  cmake_parse_arguments(PARSE_ARGV 2 a "" "" "EXPECTED;EXTRA")
  # The architecture's own names carry its triplet, which the table writes <triplet>.
  list(TRANSFORM packaged REPLACE "^(usr/lib[^/]*)/[^/]+/tolvane-config/values$"
                                  "\\1/<triplet>/tolvane-config/values")
  list(TRANSFORM packaged REPLACE "^usr/bin/[^/]+-tolvane-config$"
                                  "usr/bin/<triplet>-tolvane-config")
  list(TRANSFORM packaged REPLACE "^usr/share/man/man1/[^/]+-tolvane-config[.]1([.]gz)$"
                                  "usr/share/man/man1/<triplet>-tolvane-config.1\\1")
  list(TRANSFORM packaged REPLACE "^usr/share/man/man1/[^/]+-tolvane-config[.]1$"
                                  "usr/share/man/man1/<triplet>-tolvane-config.1")
  set(missing "")
  foreach(file IN LISTS a_EXPECTED)
    list(FIND packaged "${file}" at)
    if(at EQUAL -1)
      list(APPEND missing "${file}")
    else()
      list(REMOVE_AT packaged ${at})
    endif()
  endforeach()
  foreach(pattern IN LISTS a_EXTRA)
    set(matching "${packaged}")
    list(FILTER matching INCLUDE REGEX "${pattern}")
    list(LENGTH matching count)
    if(NOT count EQUAL 1)
      list(APPEND missing "one file matching ${pattern} (there are ${count})")
    endif()
    list(FILTER packaged EXCLUDE REGEX "${pattern}")
  endforeach()
  if(NOT missing STREQUAL "" OR NOT packaged STREQUAL "")
    foreach(list IN ITEMS missing packaged)
      if(${list} STREQUAL "")
        set(${list} "(none)")
      endif()
      string(REPLACE ";" "\n  " ${list} "${${list}}")
    endforeach()
    fail("${what} does not hold exactly PACKAGING.md's installed files:\nmissing:\n  "
         "${missing}\nnot in the table:\n  ${packaged}")
  endif()
  set(tool_failed "${tool_failed}" PARENT_SCOPE)
endfunction()

# The folder that GNUInstallDirs gives the libraries of the prefix /usr on this machine:
# on Debian, lib/<triplet> (MULTIARCH, the script's variable, is the suite's
# CMAKE_LIBRARY_ARCHITECTURE), elsewhere lib, as on Arch.
function(native_libdir out)
  if(EXISTS /etc/debian_version AND NOT MULTIARCH STREQUAL "")
    set(${out} "lib/${MULTIARCH}" PARENT_SCOPE)
  else()
    set(${out} lib PARENT_SCOPE)
  endif()
endfunction()

# Sets OUT to the lines of TEXT that hold the count of the tests ctest ran, and stops when
# there is none: a package build whose check step ran nothing proves nothing. The tests
# it lists as disabled must be there and lie outside package_check_only, or the part did
# not reach the package's configure and the whole suite ran instead (or some of the part
# did not run).
function(suite_summary out text)
  string(REGEX MATCHALL "[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+" lines
         "${text}")
  if(lines STREQUAL "")
    message(FATAL_ERROR "the package build's log shows no run of the test suite")
  endif()
  string(REGEX MATCHALL "[0-9]+ - [^ \n]+ \\(Disabled\\)" disabled "${text}")
  set(kept "")
  foreach(line IN LISTS disabled)
    string(REGEX REPLACE "^[0-9]+ - ([^ ]+) .*$" "\\1" name "${line}")
    if(name MATCHES "${package_check_only}")
      list(APPEND kept "${name}")
    endif()
  endforeach()
  if(disabled STREQUAL "" OR NOT kept STREQUAL "")
    list(LENGTH disabled count)
    message(FATAL_ERROR "the package's check step did not run the part of the suite it "
                        "was given: ${count} tests disabled; of the part: ${kept}")
  endif()
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()
