# SPDX-License-Identifier: BSD-2-Clause
# CONTRIBUTING.md's release steps, its marked blocks run as they stand in a clone of a
# commit, with a throwaway signing key in a GNUPGHOME of the test's own: the signed tag,
# the tarball and its distcheck (the suite's unit and end-to-end tests only, since
# dist_distcheck runs all of it), the checksum and the signature. Then PACKAGING.md's
# check of a download, which must accept what the release steps made and refuse a tarball
# changed by one byte with its checksum made to match.
include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")
require_program(GPG gpg gnupg)
require_program(GPGCONF gpgconf gnupg)

set(origin "${WORK_DIR}/origin")
make_origin("${origin}")
set(clone "${WORK_DIR}/releaser clone")
git_in("${WORK_DIR}" clone -q "${origin}" "${clone}")

# gpg-agent's sockets lie in GNUPGHOME unless the machine has a runtime folder for the
# user, and a socket's path holds 107 bytes at most.
set(gnupghome "${WORK_DIR}/g")
string(LENGTH "${gnupghome}/S.gpg-agent.browser" length)
if(length GREATER 107)
  message(FATAL_ERROR "the test root's path is too long for gpg-agent's sockets "
                      "(${gnupghome}); set TMPDIR to a shorter folder")
endif()
file(MAKE_DIRECTORY "${gnupghome}")
file(CHMOD "${gnupghome}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(env ${git_env} "GNUPGHOME=${gnupghome}" "TOLVANE_DISTCHECK_TESTS=^(Driver|Report|Output)\\.")

# Runs the shell commands TEXT in DIR with the test's environment; fails as WHAT.
function(run_block what dir text)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env ${env} sh -ec "${text}"
                  WORKING_DIRECTORY "${dir}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(block_rc "${rc}" PARENT_SCOPE)
  set(block_out "${out}" PARENT_SCOPE)
endfunction()

run_block("the key" "${WORK_DIR}" "gpg --batch --passphrase '' --quick-gen-key \
'Releaser <releaser@tolvane.invalid>' ed25519 sign never")
if(NOT block_rc EQUAL 0)
  fail("making the throwaway key failed (${block_rc}):\n${block_out}")
else()
  set(dist "${clone}/build/dist")
  set(tarball "${dist}/tolvane-config-${VERSION}.tar.gz")
  foreach(step IN ITEMS tag dist sign)
    doc_fragment(text "${SOURCE_DIR}/CONTRIBUTING.md" release ${step})
    run_block("${step}" "${clone}" "${text}")
    if(NOT block_rc EQUAL 0)
      fail("CONTRIBUTING.md's ${step} step failed (${block_rc}):\n${text}\n${block_out}")
      break()
    endif()
  endforeach()
  # What the steps made: a release of the clone's commit, its checksum and a signature by
  # the throwaway key.
  git_in("${clone}" rev-parse HEAD "v${VERSION}^{commit}")
  string(REGEX MATCHALL "[0-9a-f]+" commits "${git_out}")
  list(GET commits 0 head)
  expect("the tag's commit" "${commits}" "${head};${head}")
  execute_process(COMMAND tar -xOzf "${tarball}" "tolvane-config-${VERSION}/.tarball-version"
                  OUTPUT_VARIABLE provenance)
  if(NOT provenance MATCHES "\ncommit ${head}\n")
    fail("the tarball is not a release of the clone's commit:\n${provenance}")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env ${env} "${GPG}" --batch --status-fd 1
                          --verify "${tarball}.asc" "${tarball}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE status ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT status MATCHES "\\[GNUPG:\\] VALIDSIG ")
    fail("gpg does not accept the signature (${rc}):\n${status}${err}")
  endif()

  # PACKAGING.md's check, on the download as uploaded and on one changed by a byte.
  doc_fragment(verify "${SOURCE_DIR}/PACKAGING.md" release verify)
  foreach(download IN ITEMS intact changed)
    set(dir "${WORK_DIR}/download ${download}")
    file(MAKE_DIRECTORY "${dir}")
    file(COPY "${tarball}" "${tarball}.sha256" "${tarball}.asc" DESTINATION "${dir}")
    if(download STREQUAL "changed")
      # Changed with its checksum to match, as whoever changed it would: the signature
      # alone then tells.
      set(changed "${dir}/tolvane-config-${VERSION}.tar.gz")
      file(APPEND "${changed}" "x")
      file(SHA256 "${changed}" sum)
      file(WRITE "${changed}.sha256" "${sum}  tolvane-config-${VERSION}.tar.gz\n")
    endif()
    run_block("verify" "${dir}" "${verify}")
    if(download STREQUAL "intact" AND NOT block_rc EQUAL 0)
      fail("PACKAGING.md's check refused the release (${block_rc}):\n${block_out}")
    elseif(download STREQUAL "changed" AND block_rc EQUAL 0)
      fail("PACKAGING.md's check accepted a changed tarball:\n${block_out}")
    endif()
  endforeach()
endif()

# The agent the steps started ends with the test, passed or failed.
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "GNUPGHOME=${gnupghome}" "${GPGCONF}"
                        --kill all)
finish_test()
