# SPDX-License-Identifier: BSD-2-Clause
# The hardening follows the generator and the caller's choices, one row each: a
# multi-config generator fortifies its optimised configurations and not Debug, and a
# caller's own "no PIE", by flags or by CMAKE_POSITION_INDEPENDENT_CODE, stands in every
# build type; so does a caller's -fno-stack-protector, and the build type None gets none of
# the hardening.
include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")
# What is checked is the project's own choice for each build type and generator: a
# caller's -D_FORTIFY_SOURCE would fortify Debug, and a caller's -fPIE undo "no PIE".
clear_caller_flags()
require_program(NINJA ninja ninja-build)

# "name|generator|configuration|what the tool must be|-D settings, split by |"
set(rows
  "multi_config|Ninja Multi-Config|Release|fortified|"
  "multi_config|Ninja Multi-Config|Debug|not fortified|"
  "no_pie_flags|Ninja|Release|EXEC|-DCMAKE_CXX_FLAGS=-fno-pie|-DCMAKE_EXE_LINKER_FLAGS=-no-pie"
  "no_pie_flags_none|Ninja|None|EXEC|-DCMAKE_CXX_FLAGS=-fno-pie|-DCMAKE_EXE_LINKER_FLAGS=-no-pie"
  "pic_off|Ninja|Release|EXEC|-DCMAKE_POSITION_INDEPENDENT_CODE=OFF"
  "pic_off_debug|Ninja|Debug|EXEC|-DCMAKE_POSITION_INDEPENDENT_CODE=OFF"
  "default|Ninja|Release|DYN|"
  "no_protector|Ninja|Release|no stack protector|-DCMAKE_CXX_FLAGS=-fno-stack-protector"
  "type_none|Ninja|None|unhardened|")
foreach(row IN LISTS rows)
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 name)
  list(GET fields 1 generator)
  list(GET fields 2 config)
  list(GET fields 3 want)
  list(SUBLIST fields 4 -1 settings)
  set(dir "${WORK_DIR}/${name}")
  if(generator STREQUAL "Ninja")
    list(APPEND settings "-DCMAKE_BUILD_TYPE=${config}")
    set(tool "${dir}/src/tolvane-config")
  else()
    set(tool "${dir}/src/${config}/tolvane-config")
  endif()
  set(built_here TRUE)
  if(name STREQUAL "default" AND DEFINED DEFAULT_TOOL)
    # The main tree is this build (tests/hardening/CMakeLists.txt).
    set(tool "${DEFAULT_TOOL}")
    set(built_here FALSE)
  elseif(NOT EXISTS "${dir}/CMakeCache.txt")
    run_checked("configuring ${name}" "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${dir}"
                -G "${generator}" "-DCMAKE_MAKE_PROGRAM=${NINJA}" "-DCMAKE_CXX_COMPILER=${CXX}"
                -DBUILD_TESTING=OFF ${settings})
  endif()
  if(built_here)
    run_checked("building ${name} ${config}" "${CMAKE_COMMAND}" --build "${dir}" --config ${config})
  endif()
  execute_process(COMMAND "${READELF}" -W -h --dyn-syms "${tool}" OUTPUT_VARIABLE elf)
  if(want MATCHES "^(EXEC|DYN)$")
    if(NOT elf MATCHES "Type: +${want} ")
      fail("${name} (${config}): the tool is not of type ${want}")
    endif()
    continue()
  endif()
  # What the compiler was asked: the configuration's own build file.
  if(EXISTS "${dir}/CMakeFiles/impl-${config}.ninja")
    file(READ "${dir}/CMakeFiles/impl-${config}.ninja" rules)
  else()
    file(READ "${dir}/build.ninja" rules)
  endif()
  # The build type None, and a protector the caller turned off, are the caller's.
  if(want STREQUAL "unhardened")
    foreach(flag IN ITEMS -fstack-protector-strong -fstack-clash-protection -D_FORTIFY_SOURCE
                          -z,relro -z,now)
      string(FIND "${rules}" "${flag}" at)
      if(NOT at EQUAL -1)
        fail("${name} (${config}) is built with ${flag}, which the build type None leaves out")
      endif()
    endforeach()
    continue()
  elseif(want STREQUAL "no stack protector")
    string(FIND "${rules}" "-fstack-protector-strong" at)
    if(NOT at EQUAL -1)
      fail("${name} (${config}) adds -fstack-protector-strong to the caller's -fno-stack-protector")
    endif()
    continue()
  endif()
  string(FIND "${rules}" "-D_FORTIFY_SOURCE=" at)
  if(want STREQUAL "fortified" AND at EQUAL -1)
    fail("${name} (${config}) compiles without _FORTIFY_SOURCE")
  elseif(want STREQUAL "not fortified" AND NOT at EQUAL -1)
    fail("${name} (${config}) compiles with _FORTIFY_SOURCE, which needs optimisation")
  endif()
  # And what the tool imports, where the C library fortifies the tool's calls.
  if(FORTIFY AND want STREQUAL "fortified" AND NOT elf MATCHES " __[a-z]+_chk@")
    fail("${name} (${config}): the tool imports no fortified function")
  endif()
endforeach()
finish_test()
