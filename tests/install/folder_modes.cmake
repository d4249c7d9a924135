# SPDX-License-Identifier: BSD-2-Clause
# Installed folders are 0755 whatever the umask of the one who installs: a group-writable
# umask such as 0002 must not make the package's folders writable by the group.
include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")

configure_and_build("${WORK_DIR}/build" -DCMAKE_INSTALL_PREFIX=/pkg/tv)
run_checked("cmake --install under umask 0002" sh -c "umask 0002 && exec \"$@\"" sh
  "${CMAKE_COMMAND}" -E env "DESTDIR=${WORK_DIR}/stage" "${CMAKE_COMMAND}" --install
  "${WORK_DIR}/build")
execute_process(COMMAND find "${WORK_DIR}/stage/pkg" -type d ! -perm 0755
                OUTPUT_VARIABLE other RESULT_VARIABLE rc)
expect("installed folders not 0755" "${rc}|${other}" "0|")
finish_test()
