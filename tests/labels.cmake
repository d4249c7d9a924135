# SPDX-License-Identifier: BSD-2-Clause
# Every test's labels, by what it needs beyond the build, so that a packager can choose
# with ctest -L and -LE; PROCESSORS for the tests that run jobs of their own (a nested
# build or ctest), so that ctest -j counts them, and the same count as RESOURCE_GROUPS,
# which the presets' resource file holds to the machine's processors; COST for the
# long tests, so that they start first; and a longer TIMEOUT for the slow ones.
# One table of name patterns for all of them: a test that no row names stops configure,
# so that no new test goes without. The GoogleTest cases are discovered only when ctest
# runs; tests/CMakeLists.txt labels them "gtest" where it discovers them, and
# harness_labels checks every test ctest lists, those included.
#
# The labels (PACKAGING.md lists them for packagers):
#   gtest           a case of the GoogleTest program: needs the build alone
#   plain           a script or program that needs the build and tests/packages alone
#   setup           makes or removes what other tests share; ctest adds it where needed
#   builds-project  configures and builds the project or a consumer project once more
#   root-or-userns  a private mount namespace: root, or unprivileged user namespaces
#   valgrind        runs the tool under valgrind
#   musl            the tool built with musl-tools
#   qemu            the tool cross-built for aarch64 and run under qemu-user
#   clang           builds with clang++ too
#   lint            the exact findings of clang-format, clang-tidy, cppcheck, shellcheck
#   dpkg            builds a Debian package (dpkg-dev, debhelper, lintian)
#   makepkg         builds an Arch package (makepkg, pacman-package-manager,
#                   libarchive-tools)
#   rpm             builds an RPM package (rpm, rpmlint)
#   git-gpg         clones with git, signs and verifies with gpg
#   slow            takes over a minute on 15 cores, even alone
#
# Each row: a pattern, then the labels and settings it gives, separated by commas;
# processors=N sets PROCESSORS, cost=N sets COST (about the seconds it takes alone), a
# test of "slow" gets a TIMEOUT of an hour. A test takes what every row that names it
# gives, and the labels of the fixture tests it needs (but "setup"), through their
# fixtures too, so that ctest -LE <label> leaves out every test that needs the label's
# need; a fixture test takes the cost of the costliest test that needs it.
#
# ctest starts the costliest tests first, but passes over a test that asks for more
# processors than are free while one-processor tests take each processor that comes free,
# so that a long test that asked for several would start last, and on few processors only
# after every short one. So the long ones (a cost row each), which run a nested build and
# suite with jobs of their own, ask for two processors only (PROCESSORS, which a plain
# ctest -j counts), and every test with a cost, their fixtures too, for one slot of the
# presets' resource file: it starts on the first processor that is free, before the
# short tests, and the long tests run side by side on any number of processors.
set(tolvane_label_table
  "^test_root_(make|remove)$" "setup"
  "^(links_only_libc|hardening_(tool|flags|relro_mapped)|cost_hyperfine_report)$" "plain"
  "^(docs_(render|recipes)|releases_arguments|settings_rule_agreement)$" "plain"
  "^(lint_format|lint_cppcheck|lint_shellcheck)$" "lint"
  "^lint_clang_tidy$" "lint,processors=2"
  "^memcheck_" "valgrind"
  "^files_" "root-or-userns"
  "^(settings|configure|install|link|manual|hardening|relocatable)_" "builds-project"
  "^(settings_rule_agreement|hardening_(tool|flags|relro_mapped))$" "-builds-project"
  "^(consumer|docs_fragments|lookup_errno)_?" "builds-project"
  "^consumer_(shell|pkgconf)_" "-builds-project,plain"
  "^consumer_install_(custom|unicode)$" "clang"
  "^consumer_meson_" "meson"
  "^consumer_autoconf_" "autoconf"
  "^cost_(floor|relocatable|benchmark)$" "valgrind"
  "^cost_(relocatable|benchmark)$" "builds-project"
  "^cost_benchmark$" "root-or-userns"
  "^musl" "musl"
  "^musl(_static)?_build$|^musl_static_(install|relocatable)$" "builds-project"
  "^musl(_static)?_(Driver|Report|Output|HostileInput)$|^musl_static_(install|relocatable)$" "root-or-userns"
  "^musl_static_cost_floor$" "valgrind"
  "^cross_" "qemu"
  "^cross_(build|relocatable|consumer_.*)$" "builds-project"
  "^cross_(Driver|Report|Output|HostileInput|arch_tool|consumer_(pkgconf|cmake_sysroot|cmake_find_root|meson).*)$" "root-or-userns"
  "^cross_consumer_meson" "meson"
  "^cross_tool_meson$" "meson"
  "^hosted_" "root-or-userns"
  "^packaging_debian$" "dpkg,qemu,builds-project,processors=2,cost=30"
  "^relocatable_places$" "slow,cost=90"
  "^releases_mount_safety$|^harness_(renamed_accounts|private_etc)$" "root-or-userns"
  "^harness_(copies|labels|needs|run_sh|stopped_run)$" "plain"
  "^fuzz_" "plain"
  "^tree_" "setup,builds-project"
  "^packaging_tarball$" "setup,git-gpg"
  "^packaging_(flags_trap|depends)$" "plain"
  "^packaging_(arch|rpm)$" "builds-project,root-or-userns,processors=2,cost=30"
  "^packaging_arch$" "makepkg"
  "^packaging_rpm$" "rpm"
  "^dist_" "builds-project,git-gpg"
  "^dist_(reproducible|distcheck)$" "root-or-userns"
  "^dist_distcheck$" "processors=2,cost=30")
# The table for the call at the end of the top folder, whose variables these are not.
set_property(GLOBAL PROPERTY tolvane_label_table "${tolvane_label_table}")

# The labels and settings the table gives the test NAME: in LABELS, PROCESSORS and COST.
function(tolvane_labels_of name labels_out processors_out cost_out)
  get_property(tolvane_label_table GLOBAL PROPERTY tolvane_label_table)
  set(labels "")
  set(processors "")
  set(cost "")
  list(LENGTH tolvane_label_table length)
  math(EXPR last "${length} - 1")
  foreach(at RANGE 0 ${last} 2)
    list(GET tolvane_label_table ${at} pattern)
    math(EXPR next "${at} + 1")
    list(GET tolvane_label_table ${next} given)
    if(NOT name MATCHES "${pattern}")
      continue()
    endif()
    string(REPLACE "," ";" given "${given}")
    foreach(token IN LISTS given)
      if(token MATCHES "^processors=([0-9]+)$")
        set(processors "${CMAKE_MATCH_1}")
      elseif(token MATCHES "^cost=([0-9]+)$")
        set(cost "${CMAKE_MATCH_1}")
      elseif(token MATCHES "^-(.*)$")
        list(REMOVE_ITEM labels "${CMAKE_MATCH_1}")
        if(CMAKE_MATCH_1 STREQUAL "builds-project")
          set(processors "")
        endif()
      else()
        list(APPEND labels "${token}")
        if(token STREQUAL "builds-project" AND processors STREQUAL "")
          set(processors 2)
        endif()
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES labels)
  set(${labels_out} "${labels}" PARENT_SCOPE)
  set(${processors_out} "${processors}" PARENT_SCOPE)
  set(${cost_out} "${cost}" PARENT_SCOPE)
endfunction()

# The tests that set up or clean up the fixtures that TEST requires, as the folders noted
# them (tolvane_note_fixtures() in tests/CMakeLists.txt).
function(tolvane_fixture_tests_of test out)
  get_property(fixtures GLOBAL PROPERTY tolvane_fixtures_of_${test})
  set(found "")
  foreach(fixture IN LISTS fixtures)
    get_property(makers GLOBAL PROPERTY tolvane_fixture_${fixture})
    list(APPEND found ${makers})
  endforeach()
  list(REMOVE_DUPLICATES found)
  list(REMOVE_ITEM found "${test}")
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# The labels of TEST with those of every fixture test it needs, through their fixtures
# too, but the fixtures' own mark "setup": ctest -LE <label> adds a test's fixtures back,
# so a test that leaves out a need must not need it through a fixture either.
function(tolvane_needed_labels test out)
  get_property(known GLOBAL PROPERTY tolvane_needed_labels_${test} SET)
  if(known)
    get_property(labels GLOBAL PROPERTY tolvane_needed_labels_${test})
    set(${out} "${labels}" PARENT_SCOPE)
    return()
  endif()
  # Set before the fixtures are followed, so that a loop of fixtures ends.
  tolvane_labels_of("${test}" labels processors cost)
  set_property(GLOBAL PROPERTY tolvane_needed_labels_${test} "${labels}")
  tolvane_fixture_tests_of("${test}" makers)
  foreach(maker IN LISTS makers)
    tolvane_needed_labels("${maker}" more)
    list(REMOVE_ITEM more setup)
    list(APPEND labels ${more})
  endforeach()
  list(REMOVE_DUPLICATES labels)
  set_property(GLOBAL PROPERTY tolvane_needed_labels_${test} "${labels}")
  set(${out} "${labels}" PARENT_SCOPE)
endfunction()

# Gives every fixture test that TEST needs, through their fixtures too, at least the cost
# COST, so that ctest, which starts the costliest tests first, starts what a long test
# waits for as early as the long test itself would start.
function(tolvane_lend_cost test cost)
  tolvane_fixture_tests_of("${test}" makers)
  foreach(maker IN LISTS makers)
    get_property(had GLOBAL PROPERTY tolvane_cost_of_${maker})
    if("${had}" STREQUAL "" OR "${had}" LESS cost)
      set_property(GLOBAL PROPERTY tolvane_cost_of_${maker} "${cost}")
      tolvane_lend_cost("${maker}" "${cost}")
    endif()
  endforeach()
endfunction()

# How many processors the tests may use at once, which a test preset's resource file
# (build/<preset>/tests/test_slots.json) gives ctest: the processors this configure may
# run on (nproc counts those of its CPU affinity, as taskset sets it), unless
# CTEST_PARALLEL_LEVEL or TOLVANE_TEST_SLOTS says otherwise. A test preset cannot say
# "as many as there are" in CMake 3.25, whose "jobs" is a number: the presets give a
# number no machine reaches, and each test asks for its processors as slots of this file,
# so that ctest runs as many tests at once as there are processors to run them.
set(TOLVANE_TEST_SLOTS "" CACHE STRING
    "Processors the tests may use at once under a test preset (empty: the machine's)")
function(tolvane_test_slots out)
  set(slots "${TOLVANE_TEST_SLOTS}")
  if(slots STREQUAL "")
    set(slots "$ENV{CTEST_PARALLEL_LEVEL}")
  endif()
  if(slots STREQUAL "")
    execute_process(COMMAND nproc OUTPUT_VARIABLE slots RESULT_VARIABLE rc ERROR_QUIET
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT rc EQUAL 0)
      cmake_host_system_information(RESULT slots QUERY NUMBER_OF_LOGICAL_CORES)
    endif()
  endif()
  if(NOT slots MATCHES "^[0-9]+$" OR slots EQUAL 0)
    message(FATAL_ERROR "the processors for the tests must be a whole number above 0, "
                        "not '${slots}' (TOLVANE_TEST_SLOTS, CTEST_PARALLEL_LEVEL)")
  endif()
  set(${out} "${slots}" PARENT_SCOPE)
endfunction()

# The tests of DIR and of every folder below it.
function(tolvane_tests_below dir out)
  get_property(tests DIRECTORY "${dir}" PROPERTY TESTS)
  get_property(subdirectories DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    tolvane_tests_below("${subdirectory}" more)
    list(APPEND tests ${more})
  endforeach()
  set(${out} "${tests}" PARENT_SCOPE)
endfunction()

# A recipe's check step gives ctest no arguments, so a package build that cannot give some
# tests what they need (a build daemon's chroot makes no user namespace), or that means to
# run a part of the suite, says so in its environment when it configures: the tests that
# carry a label of TOLVANE_TEST_LEAVE_OUT (separated by commas), and those whose names
# TOLVANE_TEST_ONLY (a regular expression) does not match, are registered disabled, which
# ctest lists as not run. The GoogleTest cases, discovered only when ctest runs, always
# run. A test that sets up what others share is not left out by a label, since the
# tests that need it would then run without it; TOLVANE_TEST_ONLY must match the set-ups
# that the tests it keeps need.
set(TOLVANE_TEST_LEAVE_OUT "$ENV{TOLVANE_TEST_LEAVE_OUT}" CACHE STRING
    "Labels, separated by commas, of the tests to register disabled")
set(TOLVANE_TEST_ONLY "$ENV{TOLVANE_TEST_ONLY}" CACHE STRING
    "A regular expression: the tests whose names it does not match are registered disabled")

# The settings as a ctest script: CMake 3.25 sets a test's properties only in the folder
# that made it, but ctest sets them by name across folders, and reads a folder's
# included scripts before its own tests. So a last, generated folder of tests/ includes
# the script, after every test folder's tests.
function(tolvane_labels_script tests slots script_out)
  set(script "")
  set(unlabelled "")
  foreach(test IN LISTS tests)
    tolvane_labels_of("${test}" labels processors cost)
    if(NOT cost STREQUAL "")
      tolvane_lend_cost("${test}" "${cost}")
    endif()
  endforeach()
  foreach(test IN LISTS tests)
    tolvane_labels_of("${test}" own processors cost)
    if(own STREQUAL "")
      list(APPEND unlabelled "${test}")
      continue()
    endif()
    tolvane_needed_labels("${test}" labels)
    get_property(lent GLOBAL PROPERTY tolvane_cost_of_${test})
    if(cost STREQUAL "" OR (NOT "${lent}" STREQUAL "" AND cost LESS "${lent}"))
      set(cost "${lent}")
    endif()
    # A test asks for no more processors than the machine has, or ctest would never
    # find them free and would fail it; one with a cost asks for one (above).
    set(slots_asked 1)
    if(NOT processors STREQUAL "" AND cost STREQUAL "")
      set(slots_asked ${processors})
    endif()
    if(slots_asked GREATER slots)
      set(slots_asked ${slots})
    endif()
    string(APPEND script "set_tests_properties([==[${test}]==] PROPERTIES LABELS \"${labels}\""
                         " RESOURCE_GROUPS cores:${slots_asked}")
    if(NOT processors STREQUAL "")
      string(APPEND script " PROCESSORS ${processors}")
    endif()
    if(NOT cost STREQUAL "")
      string(APPEND script " COST ${cost}")
    endif()
    if("slow" IN_LIST labels)
      string(APPEND script " TIMEOUT 3600")
    endif()
    string(REPLACE "," ";" leave_out "${TOLVANE_TEST_LEAVE_OUT}")
    set(disabled FALSE)
    foreach(label IN LISTS leave_out)
      if(label IN_LIST labels)
        if("setup" IN_LIST labels)
          message(FATAL_ERROR "TOLVANE_TEST_LEAVE_OUT=${TOLVANE_TEST_LEAVE_OUT} would leave "
                              "out ${test}, which sets up what other tests need")
        endif()
        set(disabled TRUE)
      endif()
    endforeach()
    if(NOT TOLVANE_TEST_ONLY STREQUAL "" AND NOT test MATCHES "${TOLVANE_TEST_ONLY}")
      set(disabled TRUE)
    endif()
    if(disabled)
      string(APPEND script " DISABLED TRUE")
    endif()
    string(APPEND script ")\n")
  endforeach()
  if(unlabelled)
    list(JOIN unlabelled ", " unlabelled)
    message(FATAL_ERROR "no label for the tests ${unlabelled}: give each a row in "
                        "tests/labels.cmake that says what it needs")
  endif()
  set(${script_out} "${script}" PARENT_SCOPE)
endfunction()

tolvane_note_fixtures()
tolvane_tests_below("${CMAKE_CURRENT_SOURCE_DIR}" tolvane_all_tests)
tolvane_test_slots(tolvane_test_slots)
file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/test_slots.json" "{\"version\": {\"major\": 1, \"minor\": 0}, \"local\": [{\"cores\": [{\"id\": \"0\", \"slots\": ${tolvane_test_slots}}]}]}\n")
tolvane_labels_script("${tolvane_all_tests}" "${tolvane_test_slots}" tolvane_script)
set(tolvane_labels_folder "${CMAKE_CURRENT_BINARY_DIR}/labels")
file(WRITE "${tolvane_labels_folder}/labels.cmake" "${tolvane_script}")
file(WRITE "${tolvane_labels_folder}/source/CMakeLists.txt" "set_property(DIRECTORY APPEND \
PROPERTY TEST_INCLUDE_FILES [==[${tolvane_labels_folder}/labels.cmake]==])\n")
add_subdirectory("${tolvane_labels_folder}/source" "${tolvane_labels_folder}/build")

# The folders outside tests/ that come after it (fuzz/) are seen at the end of the top
# folder. ctest reads their tests after the script, so their labels go on the folder as a
# whole, which takes only labels that all its tests share.
function(tolvane_label_other_folders)
  get_property(subdirectories DIRECTORY "${PROJECT_SOURCE_DIR}" PROPERTY SUBDIRECTORIES)
  foreach(dir IN ITEMS "${PROJECT_SOURCE_DIR}" ${subdirectories})
    if(dir STREQUAL "${PROJECT_SOURCE_DIR}/tests")
      continue()
    endif()
    if(dir STREQUAL "${PROJECT_SOURCE_DIR}")
      get_property(tests DIRECTORY "${dir}" PROPERTY TESTS)
    else()
      tolvane_tests_below("${dir}" tests)
    endif()
    if(tests STREQUAL "")
      continue()
    endif()
    # Fails on a test without a label, as for the test folders.
    tolvane_labels_script("${tests}" 1 unused)
    set(shared "")
    foreach(test IN LISTS tests)
      tolvane_labels_of("${test}" labels processors cost)
      if(NOT processors STREQUAL "" OR NOT cost STREQUAL "" OR (NOT shared STREQUAL "" AND NOT labels STREQUAL shared))
        message(FATAL_ERROR "the tests of ${dir} need labels of their own or PROCESSORS, "
                            "which tests/labels.cmake can give only to tests below tests/")
      endif()
      set(shared "${labels}")
    endforeach()
    set_property(DIRECTORY "${dir}" PROPERTY LABELS "${shared}")
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}" CALL tolvane_label_other_folders)
