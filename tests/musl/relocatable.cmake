# SPDX-License-Identifier: BSD-2-Clause
# The static musl tool built relocatable answers for wherever its tree is copied: with no
# loader and no C library beside it, it finds itself through the kernel as the dynamic
# tool does. DRIVER_FILE, SOURCE_DIR, GENERATOR, CXX and FIXTURES as for build.cmake.
include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")

configure_and_build("${WORK_DIR}/build" "-DCMAKE_CXX_FLAGS=-specs=${DRIVER_FILE}"
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DTOLVANE_STATIC=ON
  -DTOLVANE_RELOCATABLE=ON -DCMAKE_INSTALL_PREFIX=/srv/tolvane)
run_checked("cmake --install --prefix" "${CMAKE_COMMAND}" --install "${WORK_DIR}/build"
            --prefix "${WORK_DIR}/installed")
set(place "${WORK_DIR}/copied/elsewhere")
file(COPY "${WORK_DIR}/installed/" DESTINATION "${place}")
file(REMOVE_RECURSE "${WORK_DIR}/installed")

set(lib "${place}/lib/palvern-tolvane")
set(conf "${place}/etc/tolvane")
run_on_account_files(account "${place}/bin/tolvane-config" --version --ldflags --configfiles)
report_text(report CONFDIR "${conf}" UID 1042 GID 2042 SBINDIR "${place}/sbin")
expect("the copied static tool" "${out}${err}|${status}" "0.73.2
-L${lib} -Wl,-rpath -Wl,${lib}
${report}|0")

finish_test()
