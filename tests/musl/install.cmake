# SPDX-License-Identifier: BSD-2-Clause
# The static musl tool installs, stripped, into an absolute CMAKE_INSTALL_BINDIR outside
# the prefix as into the default one, and the uninstall target removes all of it again.
# It is linked with the caller's flags and packed relative relocations, as Arch's and
# Fedora's package builds link, which musl's static-pie start before 1.2.4 cannot apply.
# DRIVER_FILE, SOURCE_DIR, GENERATOR, CXX, READELF and FIXTURES as for build.cmake.
include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")
set(ENV{LDFLAGS} "$ENV{LDFLAGS} -Wl,-z,pack-relative-relocs")

foreach(bindir IN ITEMS bin "${WORK_DIR}/programs")
  set(build "${WORK_DIR}/build")
  set(prefix "${WORK_DIR}/prefix")
  file(REMOVE_RECURSE "${build}" "${prefix}")
  configure_and_build("${build}" "-DCMAKE_CXX_FLAGS=-specs=${DRIVER_FILE}"
    -DCMAKE_BUILD_TYPE=Release -DTOLVANE_STATIC=ON "-DCMAKE_INSTALL_PREFIX=${prefix}"
    "-DCMAKE_INSTALL_BINDIR=${bindir}")
  run_checked("cmake --install with the bin folder '${bindir}'"
              "${CMAKE_COMMAND}" --install "${build}")
  if(IS_ABSOLUTE "${bindir}")
    set(tool "${bindir}/tolvane-config")
  else()
    set(tool "${prefix}/${bindir}/tolvane-config")
  endif()
  run_on_account_files(account "${tool}" --version)
  expect("the installed static tool in '${bindir}'" "${out}${err}|${status}" "0.73.2\n|0")
  execute_process(COMMAND "${READELF}" -S -W "${tool}" OUTPUT_VARIABLE sections)
  if(sections MATCHES "\\.symtab")
    fail("the static tool installed in '${bindir}' keeps its symbol table")
  endif()
  run_checked("the uninstall target" "${CMAKE_COMMAND}" --build "${build}" --target uninstall)
  file(GLOB_RECURSE left "${prefix}/*" "${WORK_DIR}/programs/*")
  expect("files left after uninstall (bin folder '${bindir}')" "${left}" "")
endforeach()
finish_test()
