# SPDX-License-Identifier: BSD-2-Clause
# The documents' build and install commands, run as they stand one after another in one
# clone, in either order a reader may take them: the README's build (then its install,
# staged, and uninstall) and PACKAGING.md's package build and staged install. Each must
# succeed and install exactly the files PACKAGING.md lists, under its own prefix, and
# neither build may disturb the other. Then, in the same clone, PACKAGING.md's cross
# build, its install into the sysroot that mktemp -d makes (here in a TMPDIR of the
# test's own) and its run under qemu, and its static build.
include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")

# The files PACKAGING.md says an install holds, by name.
file(READ "${SOURCE_DIR}/PACKAGING.md" packaging)
string(FIND "${packaging}" "installs exactly these" at)
string(SUBSTRING "${packaging}" ${at} -1 table)
string(FIND "${table}" "\n| File |" at)
string(SUBSTRING "${table}" ${at} -1 table)
string(FIND "${table}" "\n\n" end)
string(SUBSTRING "${table}" 0 ${end} table)
string(REGEX MATCHALL "\n\\| [^|]*" first_cells "${table}")
set(listed "")
foreach(cell IN LISTS first_cells)
  string(REGEX MATCHALL "`[^`]+`" names "${cell}")
  foreach(name IN LISTS names)
    string(REPLACE "`" "" name "${name}")
    list(APPEND listed "${name}")
  endforeach()
endforeach()
list(REMOVE_ITEM listed File)
list(SORT listed)

# The files below STAGE, by name, relative to the prefix PREFIX.
function(expect_install what stage prefix)
  file(GLOB_RECURSE files LIST_DIRECTORIES false "${stage}/*")
  set(names "")
  foreach(file IN LISTS files)
    string(FIND "${file}" "${stage}${prefix}/" at)
    if(NOT at EQUAL 0)
      fail("${what}: ${file} lies outside the prefix ${prefix}")
    endif()
    get_filename_component(name "${file}" NAME)
    # The link named for the build's architecture, whichever it is.
    string(REGEX REPLACE "^.+-tolvane-config$" "<triplet>-tolvane-config" name "${name}")
    string(REGEX REPLACE "^.+-tolvane-config[.]1$" "<triplet>-tolvane-config.1" name "${name}")
    list(APPEND names "${name}")
  endforeach()
  list(SORT names)
  expect("${what}: the files installed, against PACKAGING.md's table" "${names}" "${listed}")
  set(tool_failed "${tool_failed}" PARENT_SCOPE)
endfunction()

# Runs the shell commands TEXT in the clone, with the cmake -E env words ARGN; fails as
# WHAT when they fail, and sets o to what they printed.
function(run_step what text)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env ${ARGN} sh -ec "${text}"
                  WORKING_DIRECTORY "${clone}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    fail("${what} failed (${rc}):\n${text}\n${out}")
  endif()
  set(o "${out}" PARENT_SCOPE)
  set(tool_failed "${tool_failed}" PARENT_SCOPE)
endfunction()

doc_fragment(build "${SOURCE_DIR}/README.md" run build)
doc_fragment(package "${SOURCE_DIR}/PACKAGING.md" run package)
foreach(order IN ITEMS "README first" "PACKAGING.md first")
  set(clone "${WORK_DIR}/clone")
  file(REMOVE_RECURSE "${clone}")
  file(COPY "${SOURCE_DIR}/" DESTINATION "${clone}" PATTERN "build" EXCLUDE PATTERN ".git" EXCLUDE)
  # The clone is the reader's own, writable even where the sources are read-only (an
  # unpacked release under distcheck); the scripts keep their modes.
  run_checked("making the clone writable" chmod -R u+w "${clone}")
  if(order STREQUAL "README first")
    set(steps build package)
  else()
    set(steps package build)
  endif()
  foreach(step IN LISTS steps)
    run_step("${order}: the ${step} fragment" "${${step}}")
    if(step STREQUAL "build" AND NOT o MATCHES "\n0\\.73\\.2\n-L/usr/local/lib/palvern-tolvane -Wl,-rpath -Wl,/usr/local/lib/palvern-tolvane\n$")
      fail("${order}: the README's build did not print what the README shows:\n${o}")
    endif()
  endforeach()
  expect_install("${order}: PACKAGING.md's install" "${clone}/build/distribution-stage" /usr)
  # The README's install, staged here rather than into the machine's /usr/local, and its
  # uninstall with the same DESTDIR.
  set(stage "${WORK_DIR}/readme-stage")
  file(REMOVE_RECURSE "${stage}")
  run_checked("${order}: the README's cmake --install build" "${CMAKE_COMMAND}" -E env
              "DESTDIR=${stage}" "${CMAKE_COMMAND}" --install build
              WORKING_DIRECTORY "${clone}")
  expect_install("${order}: the README's install" "${stage}" /usr/local)
  run_checked("${order}: the README's uninstall" "${CMAKE_COMMAND}" -E env "DESTDIR=${stage}"
              "${CMAKE_COMMAND}" --build build --target uninstall WORKING_DIRECTORY "${clone}")
  file(GLOB_RECURSE left LIST_DIRECTORIES false "${stage}/*")
  expect("${order}: files left after the README's uninstall" "${left}" "")
endforeach()
# The cross build and the static build, in the clone that already holds the others.
doc_fragment(cross "${SOURCE_DIR}/PACKAGING.md" run cross)
doc_fragment(qemu "${SOURCE_DIR}/PACKAGING.md" run qemu)
doc_fragment(static "${SOURCE_DIR}/PACKAGING.md" run static)
set(tmpdir "${WORK_DIR}/tmp")
file(MAKE_DIRECTORY "${tmpdir}")
foreach(step IN ITEMS cross qemu static)
  # The cross compiler is not the suite's: a package build's flags are not meant for it.
  set(env "TMPDIR=${tmpdir}")
  if(step STREQUAL "cross")
    foreach(variable IN LISTS caller_flag_variables)
      list(APPEND env "--unset=${variable}")
    endforeach()
  endif()
  run_step("the ${step} fragment" "${${step}}" ${env})
  if(step STREQUAL "qemu" AND NOT o STREQUAL "0.73.2\n-L/usr/lib/aarch64-linux-gnu/palvern-tolvane -Wl,-rpath -Wl,/usr/lib/aarch64-linux-gnu/palvern-tolvane\n")
    fail("the cross-built tool under qemu did not answer as PACKAGING.md shows:\n${o}")
  endif()
endforeach()
file(GLOB sysroot LIST_DIRECTORIES true "${tmpdir}/*")
list(LENGTH sysroot made)
if(made EQUAL 1)
  expect_install("the cross build's install" "${sysroot}" /usr)
else()
  fail("the cross fragment made ${made} folders in TMPDIR, not one sysroot: ${sysroot}")
endif()
execute_process(COMMAND "${clone}/build/static/src/tolvane-config" --version
                RESULT_VARIABLE rc OUTPUT_VARIABLE o ERROR_VARIABLE o)
expect("the static build's tool" "${o}|${rc}" "0.73.2\n|0")
finish_test()
