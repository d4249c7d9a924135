# SPDX-License-Identifier: BSD-2-Clause
# Commands in a mount namespace of their own, with account files bound over /etc.
# Included by tests/lib.cmake.

# The words that start a command in a mount namespace of its own, where what it binds is
# seen by it alone: as root directly, and as anyone else in a user namespace in which they
# are root (which the machine must allow, as Debian does).
function(private_mounts out)
  execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(uid STREQUAL "0")
    set(${out} unshare --mount PARENT_SCOPE)
  else()
    set(${out} unshare --map-root-user --mount PARENT_SCOPE)
  endif()
endfunction()

# Runs ARGN with the passwd and group files of the fixture ACCOUNTS bound over
# /etc/passwd and /etc/group in a private mount namespace, where any C library's own files
# backend reads them (nss_wrapper serves dynamically linked glibc programs only): as root
# directly, and as anyone else in a user namespace of their own. Sets out, err and status
# in the caller.
function(run_on_account_files accounts)
  private_mounts(unshare)
  execute_process(
    COMMAND ${unshare} sh -c "mount --make-rprivate / && \
mount --bind \"$1/passwd\" /etc/passwd && mount --bind \"$1/group\" /etc/group && \
shift && exec \"$@\"" sh "${FIXTURES}/${accounts}" ${ARGN}
    RESULT_VARIABLE rc OUTPUT_VARIABLE o ERROR_VARIABLE e)
  set(out "${o}" PARENT_SCOPE)
  set(err "${e}" PARENT_SCOPE)
  set(status "${rc}" PARENT_SCOPE)
endfunction()
