# SPDX-License-Identifier: BSD-2-Clause
# A distribution's own hardening flags (Debian's hardening=+all, with CPPFLAGS appended to
# CXXFLAGS as debhelper passes them to CMake) build without a warning, warnings as
# errors, and are not doubled: each flag the project would add appears once in every
# compile and link line. Release adds what the flags lack; None adds nothing, and the
# flags alone harden the tool.
include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")

set(cxxflags "-g -O2 -fstack-protector-strong -Wformat -Werror=format-security -Wdate-time \
-D_FORTIFY_SOURCE=2")
set(ldflags "-Wl,-z,relro -Wl,-z,now")
foreach(type IN ITEMS Release None)
  set(dir "${WORK_DIR}/${type}")
  configure_and_build("${dir}" "-DCMAKE_BUILD_TYPE=${type}" "-DCMAKE_CXX_FLAGS=${cxxflags}"
    "-DCMAKE_EXE_LINKER_FLAGS=${ldflags}" -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON)
  file(READ "${dir}/compile_commands.json" commands)
  string(JSON count LENGTH "${commands}")
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    string(JSON line GET "${commands}" ${i} command)
    foreach(flag IN ITEMS "-fstack-protector" "_FORTIFY_SOURCE")
      string(REGEX MATCHALL "${flag}" seen "${line}")
      list(LENGTH seen n)
      if(NOT n EQUAL 1)
        fail("${type}: ${flag} appears ${n} times in ${line}")
      endif()
    endforeach()
  endforeach()
  # Each program's link line, as Ninja or a Makefile generator writes it: Ninja's build
  # statements are split at each "build ".
  set(lines "")
  if(EXISTS "${dir}/build.ninja")
    file(READ "${dir}/build.ninja" rules)
    string(REPLACE ";" "<semicolon>" rules "${rules}")
    string(REPLACE "\nbuild " ";" lines "${rules}")
  else()
    file(GLOB links "${dir}/src/CMakeFiles/*.dir/link.txt")
    foreach(link IN LISTS links)
      file(READ "${link}" line)
      string(REPLACE ";" "<semicolon>" line "${line}")
      list(APPEND lines "${line}")
    endforeach()
  endif()
  foreach(line IN LISTS lines)
    string(REGEX MATCHALL "-z,now" now "${line}")
    list(LENGTH now n)
    if(n GREATER 1)
      string(REGEX MATCH "^[^\n]*" statement "${line}")
      fail("${type}: -z,now appears ${n} times in the link line of ${statement}")
    endif()
  endforeach()
  run_checked("the hardening check, ${type}" "${CMAKE_COMMAND}" "-DREADELF=${READELF}"
    "-DBINARY=${dir}/src/tolvane-config" "-DFORTIFY=${FORTIFY}" -DEXPECT=hardened
    -P "${CMAKE_CURRENT_LIST_DIR}/check.cmake")
endforeach()
finish_test()
