# SPDX-License-Identifier: BSD-2-Clause
# TOLVANE_TEST_LEAVE_OUT and TOLVANE_TEST_ONLY, which a package build gives in the
# environment since its check step passes ctest no arguments: the tests they name are
# registered disabled, exactly those, whether given with -D or in the environment of a
# first configure; labels separated by commas; and a label that would leave out a test
# that sets up what others share stops configure, naming it.
include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")

set(pristine "${WORK_DIR}/pristine")
configure("${pristine}" -DBUILD_TESTING=ON)
if(NOT configure_rc EQUAL 0)
  message(FATAL_ERROR "the defaults with tests did not configure:\n${configure_log}")
endif()
set(choices "TOLVANE_TEST_LEAVE_OUT|TOLVANE_TEST_ONLY")

# Sets disabled and enabled in the caller to the tests that the configured tree DIR
# registers disabled and not, and labels_<test> to each one's labels.
function(read_registered dir)
  file(STRINGS "${dir}/tests/labels/labels.cmake" lines REGEX "^set_tests_properties")
  set(disabled "")
  set(enabled "")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^set_tests_properties\\(\\[==\\[([^]]+)\\]==\\] PROPERTIES LABELS \"([^\"]*)\"")
      message(FATAL_ERROR "an unexpected line in ${dir}/tests/labels/labels.cmake: ${line}")
    endif()
    set(name "${CMAKE_MATCH_1}")
    set(labels_${name} "${CMAKE_MATCH_2}" PARENT_SCOPE)
    if(line MATCHES " DISABLED TRUE")
      list(APPEND disabled "${name}")
    else()
      list(APPEND enabled "${name}")
    endif()
  endforeach()
  set(disabled "${disabled}" PARENT_SCOPE)
  set(enabled "${enabled}" PARENT_SCOPE)
endfunction()

read_registered("${pristine}")
expect("the tests disabled when nothing is left out" "${disabled}" "")

# row: a name @ how it is given (option, or env) @ TOLVANE_TEST_LEAVE_OUT @ TOLVANE_TEST_ONLY
# @ the tests to be disabled: a label ("label:<label>"), several ("label:<a>,<b>"), or
# all but a name pattern ("not:<pattern>").
set(rows
  "one_label@option@valgrind@@label:valgrind"
  "two_labels@option@valgrind,plain@@label:valgrind,plain"
  "from_environment@env@valgrind@@label:valgrind"
  "only@option@@^(links_only_libc|test_root_(make|remove))$@not:^(links_only_libc|test_root_(make|remove))$"
  "only_from_environment@env@@^links_only_libc$@not:^links_only_libc$")
foreach(row IN LISTS rows)
  string(REPLACE "@" ";" fields "${row}")
  list(GET fields 0 name)
  list(GET fields 1 how)
  list(GET fields 2 leave_out)
  list(GET fields 3 only)
  list(GET fields 4 expected)
  set(args -DBUILD_TESTING=ON)
  if(how STREQUAL "option")
    list(APPEND args "-DTOLVANE_TEST_LEAVE_OUT=${leave_out}" "-DTOLVANE_TEST_ONLY=${only}")
  else()
    set(ENV{TOLVANE_TEST_LEAVE_OUT} "${leave_out}")
    set(ENV{TOLVANE_TEST_ONLY} "${only}")
  endif()
  reconfigure_copy("${pristine}" "${WORK_DIR}/${name}" "${choices}" ${args})
  unset(ENV{TOLVANE_TEST_LEAVE_OUT})
  unset(ENV{TOLVANE_TEST_ONLY})
  if(NOT configure_rc EQUAL 0)
    fail("${name}: configure failed:\n${configure_log}")
    continue()
  endif()
  read_registered("${WORK_DIR}/${name}")
  set(wrong "")
  foreach(test IN LISTS disabled enabled)
    if(expected MATCHES "^label:(.*)$")
      string(REPLACE "," ";" wanted "${CMAKE_MATCH_1}")
      set(should FALSE)
      foreach(label IN LISTS wanted)
        if(label IN_LIST labels_${test})
          set(should TRUE)
        endif()
      endforeach()
    else()
      string(REGEX REPLACE "^not:" "" pattern "${expected}")
      if(test MATCHES "${pattern}")
        set(should FALSE)
      else()
        set(should TRUE)
      endif()
    endif()
    if(test IN_LIST disabled)
      set(is TRUE)
    else()
      set(is FALSE)
    endif()
    if(NOT should STREQUAL is)
      list(APPEND wrong "${test} (${labels_${test}}): disabled ${is}")
    endif()
  endforeach()
  list(LENGTH disabled left_out)
  if(left_out EQUAL 0 OR NOT wrong STREQUAL "")
    list(JOIN wrong "\n  " wrong)
    fail("${name}: ${left_out} tests disabled, and these wrongly:\n  ${wrong}")
  endif()
endforeach()

# A set-up left out by a label would leave the tests that need it to fail.
reconfigure_copy("${pristine}" "${WORK_DIR}/setup" "${choices}" -DBUILD_TESTING=ON
                 -DTOLVANE_TEST_LEAVE_OUT=setup)
string(REGEX REPLACE "[ \n]+" " " said "${configure_log}")
if(configure_rc EQUAL 0 OR NOT said MATCHES "would leave out [a-z_]+, which sets up what other tests need")
  fail("leaving out the label setup should stop configure, naming the test (${configure_rc}):\n"
       "${configure_log}")
endif()
finish_test()
