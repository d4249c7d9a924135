# SPDX-License-Identifier: BSD-2-Clause
# What the link tests share: a tool whose library directory is real, with a stand-in
# library in it, and the README's two fragments run against it. README is the README,
# whose fragments are run as written; PROBE_DIR is tests/probe; WORK_ROOT holds the folders
# of all the link tests.

include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")

# The library directory that the link tests' tool reports, with a stand-in library in it.
set(link_tool_dir "${WORK_ROOT}/link_tool")
set(link_libdir "${link_tool_dir}/lib/palvern-tolvane")

# Builds a tool in DIR that reports LIBDIR, and puts the stand-in library there.
function(build_link_tool dir libdir)
  file(REMOVE_RECURSE "${dir}")
  configure_and_build("${dir}" "-DTOLVANE_LIBDIR=${libdir}")
  file(MAKE_DIRECTORY "${libdir}")
  run_checked("building libtvprobe.so" "${CXX}" -shared -fPIC -o "${libdir}/libtvprobe.so"
              "${PROBE_DIR}/probe_lib.cpp")
endfunction()

# The README's configure-script fragment run with the tool built in TOOL_DIR, then a link
# in WORK with exactly its flags, and the program run.
function(link_with_shell_fragment tool_dir work)
  readme_fragment(fragment shell)
  file(MAKE_DIRECTORY "${work}")
  file(WRITE "${work}/configure.sh" "${fragment}
cd '${work}' &&
'${CXX}' -o probe '${PROBE_DIR}/probe_main.cpp' $TOLVANE_LDFLAGS -ltvprobe
")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env "PATH=${tool_dir}/src:$ENV{PATH}"
                          sh "${work}/configure.sh"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE o ERROR_VARIABLE e)
  expect("the shell fragment" "${rc}|${o}${e}" "0|")
  run_probe("${work}/probe")
  set(tool_failed "${tool_failed}" PARENT_SCOPE)
endfunction()

# The README's CMake fragment in a project in WORK that links the stand-in library.
function(link_with_cmake_fragment tool_dir work)
  readme_fragment(fragment cmake)
  file(MAKE_DIRECTORY "${work}")
  file(WRITE "${work}/fragment.cmake" "${fragment}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env "PATH=${tool_dir}/src:$ENV{PATH}"
      "${CMAKE_COMMAND}" -S "${CMAKE_CURRENT_LIST_DIR}/consumer" -B "${work}/build"
      -G "${GENERATOR}" "-DCMAKE_CXX_COMPILER=${CXX}"
      "-DFRAGMENT=${work}/fragment.cmake" "-DPROBE_DIR=${PROBE_DIR}"
    RESULT_VARIABLE rc OUTPUT_VARIABLE o ERROR_VARIABLE e)
  expect("configuring the consumer" "${rc}" "0")
  execute_process(COMMAND "${CMAKE_COMMAND}" --build "${work}/build"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE o ERROR_VARIABLE o)
  expect("building the consumer" "${rc}" "0")
  run_probe("${work}/build/app")
  set(tool_failed "${tool_failed}" PARENT_SCOPE)
endfunction()

