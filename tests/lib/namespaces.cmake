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

# Runs ARGN with the passwd and group files of the fixture ACCOUNTS as /etc/passwd and
# /etc/group of a private /etc in a private mount namespace (tests/account_files.sh, which
# says why a folder rather than the files), where any C library's own files backend reads
# them, and nothing else answers for an account (nss_wrapper serves dynamically linked
# glibc programs only): as root directly, and as anyone else in a user namespace of their
# own. Sets out, err and status in the caller.
get_filename_component(account_files_script "${CMAKE_CURRENT_LIST_DIR}/../account_files.sh"
                       ABSOLUTE)
function(run_on_account_files accounts)
  execute_process(COMMAND sh "${account_files_script}" "${FIXTURES}/${accounts}" ${ARGN}
    RESULT_VARIABLE rc OUTPUT_VARIABLE o ERROR_VARIABLE e)
  set(out "${o}" PARENT_SCOPE)
  set(err "${e}" PARENT_SCOPE)
  set(status "${rc}" PARENT_SCOPE)
endfunction()
