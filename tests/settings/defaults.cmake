# SPDX-License-Identifier: BSD-2-Clause
# A plain configure reports exactly the documented installation.

include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")

configure_and_build("${WORK_DIR}/build")
check_answers("${WORK_DIR}/build/src/tolvane-config" LIBDIR /usr/local/lib/palvern-tolvane
  CONFDIR /usr/local/etc/tolvane LDAPRC "" USER palvern GROUP palvern
  SBINDIR /usr/local/sbin ACCOUNTS account NOUSER nouser UID 1042 GID 2042)
check_manual("${WORK_DIR}/build/man/tolvane-config.1" 0.73.2
  /usr/local/lib/palvern-tolvane /usr/local/etc/tolvane/userdb /usr/local/sbin)
check_manual_report("${WORK_DIR}/build/man/tolvane-config.1"
  "${WORK_DIR}/build/src/tolvane-config" account)

finish_test()
