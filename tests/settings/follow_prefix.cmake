# SPDX-License-Identifier: BSD-2-Clause
# The paths follow the prefix, also when it changes in an existing build tree, until
# one of them is set by hand.

include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")

# The shared /pkg/tv tree (tests/trees/) answers for its prefix; a copy of its cache, this
# test's own, is the existing tree whose prefix then changes.
check_answers("${TREE}/build/src/tolvane-config" LIBDIR /pkg/tv/lib/palvern-tolvane
  CONFDIR /pkg/tv/etc/tolvane LDAPRC "" USER palvern GROUP palvern SBINDIR /pkg/tv/sbin
  ACCOUNTS account NOUSER nouser UID 1042 GID 2042)
set(dir "${WORK_DIR}/build")
reconfigure_copy("${TREE}/build" "${dir}" "" -DCMAKE_INSTALL_PREFIX=/srv/second
  -DTOLVANE_SBINDIR=/by/hand/sbin)
if(NOT configure_rc EQUAL 0)
  message(FATAL_ERROR "configure failed:\n${configure_log}")
endif()
run_checked("building for /srv/second" "${CMAKE_COMMAND}" --build "${dir}")
configure_and_build("${dir}" -DCMAKE_INSTALL_PREFIX=/srv/third)
check_answers("${dir}/src/tolvane-config" LIBDIR /srv/third/lib/palvern-tolvane
  CONFDIR /srv/third/etc/tolvane LDAPRC "" USER palvern GROUP palvern
  SBINDIR /by/hand/sbin ACCOUNTS account NOUSER nouser UID 1042 GID 2042)

finish_test()
