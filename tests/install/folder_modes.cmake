# SPDX-License-Identifier: BSD-2-Clause
# Installed folders are 0755 whatever the umask of the one who installs: a group-writable
# umask such as 0002 must not make the package's folders writable by the group.
include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")

# The shared /pkg/tv tree's fixture installs it with DESTDIR under the umask 0002
# (tests/trees/).
execute_process(COMMAND find "${TREE}/stage/pkg" -type d ! -perm 0755
                OUTPUT_VARIABLE other RESULT_VARIABLE rc)
expect("installed folders not 0755" "${rc}|${other}" "0|")
finish_test()
