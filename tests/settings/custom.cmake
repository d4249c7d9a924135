# SPDX-License-Identifier: BSD-2-Clause
# Every setting by hand; a prefix given as well changes none of them.

include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")

configure_and_build("${WORK_DIR}/build" -DCMAKE_INSTALL_PREFIX=/ignored
  -DTOLVANE_LIBDIR=/opt/tv/lib64/tv-lib -DTOLVANE_CONFDIR=/srv/tv/conf
  -DTOLVANE_AUTHLDAPRC=/srv/tv/ldap/authldaprc -DTOLVANE_MAILUSER=tvmail
  -DTOLVANE_MAILGROUP=tvgroup -DTOLVANE_SBINDIR=/opt/tv/system-bin)
check_answers("${WORK_DIR}/build/src/tolvane-config" LIBDIR /opt/tv/lib64/tv-lib CONFDIR /srv/tv/conf
  LDAPRC /srv/tv/ldap/authldaprc USER tvmail GROUP tvgroup SBINDIR /opt/tv/system-bin
  ACCOUNTS variant NOUSER variant_nouser UID 7001 GID 7002)
check_manual("${WORK_DIR}/build/man/tolvane-config.1" /opt/tv/lib64/tv-lib
  /srv/tv/conf/authpgsqlrc /srv/tv/ldap/authldaprc tvmail tvgroup /opt/tv/system-bin)

finish_test()
