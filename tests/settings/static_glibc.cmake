# SPDX-License-Identifier: BSD-2-Clause
# A static build against glibc is refused with its reason: glibc would still load NSS
# modules of its own version at run time. The C library is checked at every configure
# with that configure's flags, so a build folder follows a change of flags both ways: a
# musl folder reconfigured without musl's flags is refused, and a refused glibc folder
# given musl's flags configures. DRIVER_FILE is musl's settings file, where installed.

include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")

function(expect_glibc_refused dir what)
  string(REGEX REPLACE "[ \n]+" " " said "${configure_log}")
  if(configure_rc EQUAL 0 OR NOT said MATCHES "TOLVANE_STATIC=ON needs a C library other \
than glibc: a static glibc program still loads the NSS modules of its own glibc version")
    fail("${what} was not refused with its reason:\n${configure_log}")
  endif()
  set(tool_failed "${tool_failed}" PARENT_SCOPE)
endfunction()

# musl's settings file is for gcc, whatever compiler the suite is built with, and a build
# folder keeps its compiler, so every configure here is gcc's where there is one.
find_program(GXX g++)
if(GXX)
  set(CXX "${GXX}")
endif()
configure("${WORK_DIR}/glibc" -DTOLVANE_STATIC=ON)
expect_glibc_refused("${WORK_DIR}/glibc" "a static glibc configure")

find_file(MUSL_SPECS musl-gcc.specs PATHS /usr/lib/x86_64-linux-musl NO_DEFAULT_PATH)
if(MUSL_SPECS AND GXX)
  set(musl "-DCMAKE_CXX_FLAGS=-specs=${MUSL_SPECS}")
  # The refused folder, given musl's flags, configures.
  configure("${WORK_DIR}/glibc" -DTOLVANE_STATIC=ON "${musl}")
  expect("the refused glibc folder reconfigured with musl's flags" "${configure_rc}" 0)
  # A musl folder reconfigured with the flags cleared is glibc again, and refused.
  configure("${WORK_DIR}/musl" -DTOLVANE_STATIC=ON "${musl}")
  expect("a static musl configure" "${configure_rc}" 0)
  configure("${WORK_DIR}/musl" -DTOLVANE_STATIC=ON -DCMAKE_CXX_FLAGS=)
  expect_glibc_refused("${WORK_DIR}/musl" "a musl folder reconfigured without musl's flags")
else()
  message(STATUS "musl-tools or g++ is not installed: only the first configure is checked")
endif()

finish_test()
