# SPDX-License-Identifier: BSD-2-Clause
# Throwaway OpenPGP keys for the tests that sign a release and check its signature, in a
# GNUPGHOME of the test's own. GPG and GPGCONF are the caller's, from require_program.

# Makes DIR an empty GNUPGHOME that only its owner may read. gpg-agent's sockets lie in
# it unless the machine has a runtime folder for the user, and a socket's path holds 107
# bytes at most, so a test root too deep for one stops the test with a line saying so.
function(gnupg_home dir)
  string(LENGTH "${dir}/S.gpg-agent.browser" length)
  if(length GREATER 107)
    message(FATAL_ERROR "the test root's path is too long for gpg-agent's sockets "
                        "(${dir}); set TMPDIR to a shorter folder")
  endif()
  file(MAKE_DIRECTORY "${dir}")
  file(CHMOD "${dir}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endfunction()

# Makes a signing key for the user ID NAME without a passphrase in the GNUPGHOME HOME and
# sets RESULT to its fingerprint.
function(gnupg_key result home name)
  set(gpg "${CMAKE_COMMAND}" -E env "GNUPGHOME=${home}" "${GPG}" --batch)
  execute_process(COMMAND ${gpg} --passphrase "" --quick-gen-key "${name}" ed25519 sign never
                  RESULT_VARIABLE rc OUTPUT_VARIABLE log ERROR_VARIABLE log)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "making the throwaway key ${name} failed (${rc}):\n${log}")
  endif()
  execute_process(COMMAND ${gpg} --with-colons --list-secret-keys "=${name}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE listing)
  string(REGEX MATCH "\nfpr:+([0-9A-F]+):" line "${listing}")
  if(NOT rc EQUAL 0 OR CMAKE_MATCH_1 STREQUAL "")
    message(FATAL_ERROR "no fingerprint of the throwaway key ${name} (${rc}):\n${listing}")
  endif()
  set(${result} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

# Writes the public part of the key FINGERPRINT, ASCII-armoured, to FILE.
function(gnupg_export home fingerprint file)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env "GNUPGHOME=${home}" "${GPG}" --batch
                          --armor --export "${fingerprint}"
                  RESULT_VARIABLE rc OUTPUT_FILE "${file}" ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "exporting the throwaway key ${fingerprint} failed (${rc}):\n${err}")
  endif()
endfunction()

# Ends the agent that signing started in HOME; tests call it whether they passed or not.
function(gnupg_end home)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env "GNUPGHOME=${home}" "${GPGCONF}"
                          --kill all)
endfunction()
