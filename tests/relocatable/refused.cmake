# SPDX-License-Identifier: BSD-2-Clause
# An install at a place that a reported path could not hold is refused, never printed:
# a relocatable tree copied there, and a fixed install moved there by rewriting its prefix
# in place. The tool answers what needs no place, then stops with status 1 and one line
# naming the place and the byte; eval of what it wrote runs nothing, and the CMake package
# refuses the place too.

include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(evals "${WORK_DIR}/evals")
file(MAKE_DIRECTORY "${evals}")

# Runs TOOL at the refused PLACE, which holds BYTE first of what the rule refuses.
function(expect_refused_place tool place byte)
  set(name "the tool at '${place}'")
  string(REGEX REPLACE "([][\\\\.*+?^$()|])" "\\\\\\1" place_pattern "${place}")
  string(REGEX REPLACE "([][\\\\.*+?^$()|])" "\\\\\\1" byte_pattern "${byte}")
  foreach(answer IN ITEMS --ldflags --configfiles)
    run_tool("${tool}" account --version ${answer} --version)
    expect("${name}: ${answer}" "${out}|${status}" "0.73.2\n|1")
    if(NOT err MATCHES "^tolvane-config: cannot report [^\n]*'${place_pattern}[^\n]*': byte '${byte_pattern}' [^\n]+\n$")
      fail("${name}: ${answer} does not name the place and '${byte}' in one line:\n${err}")
    endif()
  endforeach()
  # What a configure script does with the report runs nothing.
  execute_process(COMMAND sh -c "r=$(\"$1\" --configfiles) ; eval \"$r\"" sh "${tool}"
                  WORKING_DIRECTORY "${evals}" OUTPUT_QUIET ERROR_QUIET)
  file(GLOB made "${evals}/*")
  if(made)
    fail("${name}: eval of its report made ${made}")
  endif()
  set(tool_failed "${tool_failed}" PARENT_SCOPE)
endfunction()

# The shared relocatable /srv/tolvane tree (tests/trees/).
set(n 0)
foreach(entry IN ITEMS "my dir| " "x$(touch canary-a)|$" "a;touch canary-b|{semicolon}"
                       "t`touch canary-c`|`")
  string(REPLACE "{semicolon}" ";" entry "${entry}")
  string(FIND "${entry}" "|" bar REVERSE)
  string(SUBSTRING "${entry}" 0 ${bar} folder)
  math(EXPR bar "${bar} + 1")
  string(SUBSTRING "${entry}" ${bar} -1 byte)
  math(EXPR n "${n} + 1")
  set(place "${WORK_DIR}/${n}/${folder}")
  file(MAKE_DIRECTORY "${WORK_DIR}/${n}")
  file(COPY "${TREE}/tree/" DESTINATION "${place}")
  expect_refused_place("${place}/bin/tolvane-config" "${place}" "${byte}")

  # CMake takes a ";" in CMAKE_PREFIX_PATH for a list, so that place cannot be named.
  if(byte STREQUAL ";")
    continue()
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -S "${CMAKE_CURRENT_LIST_DIR}/../consumers/cmake"
                          -B "${WORK_DIR}/${n}/consumer" -G "${GENERATOR}"
                          "-DCMAKE_CXX_COMPILER=${CXX}" "-DCMAKE_PREFIX_PATH=${place}"
                          "-DVALUES=${WORK_DIR}/${n}/values.txt" "-DPROBE_DIR=${PROBE_DIR}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE o ERROR_VARIABLE o)
  string(REGEX REPLACE "[ \n]+" " " said "${o}")
  if(rc EQUAL 0 OR NOT said MATCHES "cannot be reported" OR EXISTS "${WORK_DIR}/${n}/values.txt")
    fail("find_package(Tolvane) at '${place}' was not refused (${rc}):\n${o}")
  endif()
endforeach()

# A place that only the library directory's rule refuses: the report answers, --ldflags
# does not, whichever comes first in one run.
set(comma "${WORK_DIR}/comma/a,b")
file(MAKE_DIRECTORY "${WORK_DIR}/comma")
file(COPY "${TREE}/tree/" DESTINATION "${comma}")
report_text(report CONFDIR "${comma}/etc/tolvane" UID 1042 GID 2042 SBINDIR "${comma}/sbin")
run_tool("${comma}/bin/tolvane-config" account --configfiles --ldflags)
expect("at '${comma}': --configfiles --ldflags" "${out}|${status}" "${report}|1")
run_tool("${comma}/bin/tolvane-config" account --ldflags --configfiles)
expect("at '${comma}': --ldflags --configfiles" "${out}|${status}" "|1")
if(NOT err MATCHES "^tolvane-config: cannot report the install at '[^\n]*/a,b': byte ',' [^\n]+\n$")
  fail("at '${comma}': --ldflags does not name the place and ',' in one line:\n${err}")
endif()

# The tool taken out of its tree cannot tell where the tree is, and says so, rather than
# answering for a folder that is not an install.
file(COPY "${TREE}/tree/bin/tolvane-config" DESTINATION "${WORK_DIR}/alone")
run_tool("${WORK_DIR}/alone/tolvane-config" account --version --ldflags)
string(REGEX REPLACE "\n$" "" said "${err}")
expect("the tool out of its tree" "${out}|${status}" "0.73.2\n|1")
if(NOT said MATCHES "^tolvane-config: cannot find its install: it lies in '[^\n]*/alone', not in a \
folder '/bin' below the install's root: [^\n]+$")
  fail("the tool out of its tree does not say why in one line:\n${err}")
endif()

# Nor does a copy alone in some other folder named bin, as in a home folder, or in a
# folder whose name only ends in bin; nor a tool run from memory, whose own file is in
# no folder at all.
foreach(folder IN ITEMS home/bin t/sbin)
  file(COPY "${TREE}/tree/bin/tolvane-config" DESTINATION "${WORK_DIR}/${folder}")
  run_tool("${WORK_DIR}/${folder}/tolvane-config" account --version --ldflags)
  expect("the tool alone in ${folder}" "${out}|${status}" "0.73.2\n|1")
  run_tool("${WORK_DIR}/${folder}/tolvane-config" account --configfiles)
  expect("the tool alone in ${folder}: --configfiles" "${out}|${status}" "|1")
  if(folder STREQUAL "home/bin" AND NOT err MATCHES "^tolvane-config: cannot find its install: \
it would answer for '[^\n]*/home', which holds no 'lib/pkgconfig/tolvane.pc' \\(No such file or directory\\): [^\n]+\n$")
    fail("the tool alone in ${folder} does not say why in one line:\n${err}")
  elseif(folder STREQUAL "t/sbin" AND NOT err MATCHES "not in a folder '/bin' below")
    fail("the tool alone in ${folder} does not say why in one line:\n${err}")
  endif()
endforeach()
execute_process(COMMAND "${Python3_EXECUTABLE}" -c [[
import os, sys
fd = os.memfd_create("x/bin/tolvane-config", 0)
with open(sys.argv[1], "rb") as f:
    os.write(fd, f.read())
os.execv("/proc/self/fd/%d" % fd, ["tolvane-config", "--version", "--ldflags"])
]] "${TREE}/tree/bin/tolvane-config"
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
expect("the tool run from memory" "${out}|${status}" "0.73.2\n|1")
if(NOT err MATCHES "^tolvane-config: cannot find its install: it runs from '/memfd:x/bin/\
tolvane-config \\(deleted\\)', which is no file in a folder: [^\n]+\n$")
  fail("the tool run from memory does not say why in one line:\n${err}")
endif()

# Nor a tool whose own file was removed while it ran, or before, as an upgrade removes
# the old file: the kernel still names the folder it lay in, but a tree may since be
# another there, or none. Run here through a descriptor kept open after the file is
# removed, the tree around it left whole, its tolvane.pc in place.
file(COPY "${TREE}/tree/" DESTINATION "${WORK_DIR}/removed")
foreach(answer IN ITEMS --ldflags --configfiles)
  file(COPY "${TREE}/tree/bin/tolvane-config" DESTINATION "${WORK_DIR}/removed/bin")
  execute_process(COMMAND "${Python3_EXECUTABLE}" -c [=[
import os, sys
fd = os.open(sys.argv[1], os.O_RDONLY)
os.set_inheritable(fd, True)
os.unlink(sys.argv[1])
os.execv("/proc/self/fd/%d" % fd, ["tolvane-config", "--version", sys.argv[2]])
]=] "${WORK_DIR}/removed/bin/tolvane-config" ${answer}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  expect("the tool whose file was removed: ${answer}" "${out}|${status}" "0.73.2\n|1")
  # The kernel names the folder as it really is, every link on the way resolved.
  get_filename_component(removed_real "${WORK_DIR}/removed" REALPATH)
  string(REGEX REPLACE "([][\\\\.*+?^$()|])" "\\\\\\1" removed_pattern "${removed_real}")
  if(NOT err MATCHES "^tolvane-config: cannot find its install: it runs from \
'${removed_pattern}/bin/tolvane-config \\(deleted\\)', which is no file in a folder: [^\n]+\n$")
    fail("the tool whose file was removed: ${answer} does not say why in one line:\n${err}")
  endif()
endforeach()

# A fixed install built under a long placeholder and moved to a folder with a blank by
# rewriting the placeholder in place, as a package manager does.
placeholder_prefix(placeholder "${PLACEHOLDER_TREE}")
set(moved "${WORK_DIR}/moved dir/p")
file(COPY "${PLACEHOLDER_TREE}/stage${placeholder}/" DESTINATION "${moved}")
run_checked("moving the fixed install" "${Python3_EXECUTABLE}"
            "${CMAKE_CURRENT_LIST_DIR}/../consumers/relocate.py" "${placeholder}" "${moved}"
            "${moved}")
expect_refused_place("${moved}/bin/tolvane-config" "${moved}" " ")

# Moved to a relative place, every path would name another file in each working
# directory: the tool refuses as configure would.
file(MAKE_DIRECTORY "${WORK_DIR}/relative")
file(COPY "${PLACEHOLDER_TREE}/stage${placeholder}/" DESTINATION "${WORK_DIR}/relative/pfx")
run_checked("moving the fixed install to a relative place" "${Python3_EXECUTABLE}"
            "${CMAKE_CURRENT_LIST_DIR}/../consumers/relocate.py" "${placeholder}" "relative/pfx"
            "${WORK_DIR}/relative/pfx")
foreach(answer IN ITEMS --ldflags --configfiles)
  run_tool("${WORK_DIR}/relative/pfx/bin/tolvane-config" account --version ${answer})
  expect("the tool moved to a relative place: ${answer}" "${out}|${status}" "0.73.2\n|1")
  if(NOT err MATCHES "^tolvane-config: cannot report the path 'relative/pfx/[^\n]*': is not an \
absolute path[^\n]*\n$")
    fail("the tool moved to a relative place: ${answer} does not say why:\n${err}")
  endif()
endforeach()

finish_test()
