# SPDX-License-Identifier: BSD-2-Clause
# CONTRIBUTING.md's release steps, its marked blocks run as they stand in a clone of a
# commit, with two throwaway secret keys in a GNUPGHOME of the test's own: the release
# key, whose public part the releaser commits as packaging/release-key.asc, and another
# one, the default, which must sign nothing. The steps: the signed tag, the tarball and
# its distcheck (the suite's unit and end-to-end tests only, since dist_distcheck runs
# all of it), the checksum and the signature, and the recipes published beside them.
# Then PACKAGING.md's check of a download, which must accept what the release steps made,
# also with a keyring that has never seen a key, and refuse a tarball changed by one byte
# with its checksum made to match, or signed by the other key.
include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")
require_program(GPG gpg gnupg)
require_program(GPGCONF gpgconf gnupg)
require_program(GPGV gpgv gpgv)

set(origin "${WORK_DIR}/origin")
make_origin("${origin}")
set(clone "${WORK_DIR}/releaser clone")
git_in("${WORK_DIR}" clone -q "${origin}" "${clone}")

set(gnupghome "${WORK_DIR}/g")
gnupg_home("${gnupghome}")
# The other key is the releaser's own: gpg's default key, and the one of the committer's
# name and address, which git signs a tag with unless told.
gnupg_key(other "${gnupghome}" "Releaser <releaser@tolvane.invalid>")
file(WRITE "${gnupghome}/gpg.conf" "default-key ${other}\n")
gnupg_key(release_key "${gnupghome}" "Tolvane release key <release@tolvane.invalid>")
set(env ${git_env} "GNUPGHOME=${gnupghome}" "TOLVANE_DISTCHECK_TESTS=^(Driver|Report|Output)\\.")

# Runs the shell commands TEXT in DIR with the test's environment and ARGN; sets block_rc
# and block_out.
function(run_block dir text)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env ${env} ${ARGN} sh -ec "${text}"
                  WORKING_DIRECTORY "${dir}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(block_rc "${rc}" PARENT_SCOPE)
  set(block_out "${out}" PARENT_SCOPE)
endfunction()

# Before the release key is committed, the tree holds no key, and the tag step stops
# there, saying so, with no tag made by any other key.
doc_fragment(tag_step "${SOURCE_DIR}/CONTRIBUTING.md" release tag)
run_block("${clone}" "${tag_step}")
git_in("${clone}" tag -l)
if(block_rc EQUAL 0 OR NOT block_out MATCHES "packaging/release-key.asc holds no key"
   OR NOT git_out STREQUAL "")
  fail("the tag step without a release key (${block_rc}, tags: ${git_out}):\n${block_out}")
endif()

gnupg_export("${gnupghome}" "${release_key}" "${clone}/packaging/release-key.asc")
git_in("${clone}" commit -q -m "The release key" packaging/release-key.asc)

# Sets OUT to the fingerprint of the key that made the signature SIGNATURE of DATA, as
# gpg's VALIDSIG status line names it, or to "none".
function(signer out signature data)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env "GNUPGHOME=${gnupghome}" "${GPG}" --batch
                          --status-fd 1 --verify "${signature}" "${data}"
                  OUTPUT_VARIABLE status ERROR_QUIET)
  if(status MATCHES "\\[GNUPG:\\] VALIDSIG ([0-9A-F]+) ")
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  else()
    set(${out} none PARENT_SCOPE)
  endif()
endfunction()

set(dist "${clone}/build/dist")
set(name "tolvane-config-${VERSION}")
set(tarball "${dist}/${name}.tar.gz")
set(published "${dist}/recipes")
set(steps_passed TRUE)
foreach(step IN ITEMS tag dist sign publish)
  doc_fragment(text "${SOURCE_DIR}/CONTRIBUTING.md" release ${step})
  run_block("${clone}" "${text}")
  if(NOT block_rc EQUAL 0)
    fail("CONTRIBUTING.md's ${step} step failed (${block_rc}):\n${text}\n${block_out}")
    set(steps_passed FALSE)
    break()
  endif()
endforeach()

if(steps_passed)
  # What the steps made: a release of the clone's commit, its tag and tarball signed by
  # the release key, whichever key is the default.
  git_in("${clone}" rev-parse HEAD "v${VERSION}^{commit}")
  string(REGEX MATCHALL "[0-9a-f]+" commits "${git_out}")
  list(GET commits 0 head)
  expect("the tag's commit" "${commits}" "${head};${head}")
  execute_process(COMMAND tar -xOzf "${tarball}" "${name}/.tarball-version"
                  OUTPUT_VARIABLE provenance)
  if(NOT provenance MATCHES "\ncommit ${head}\n")
    fail("the tarball is not a release of the clone's commit:\n${provenance}")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env ${env} "${GIT}" -C "${clone}" cat-file
                          tag "v${VERSION}" OUTPUT_VARIABLE tag)
  string(REGEX MATCH "-----BEGIN PGP SIGNATURE-----.*" tag_signature "${tag}")
  string(REPLACE "${tag_signature}" "" tag_body "${tag}")
  file(WRITE "${WORK_DIR}/tag.asc" "${tag_signature}")
  file(WRITE "${WORK_DIR}/tag" "${tag_body}")
  signer(tag_signer "${WORK_DIR}/tag.asc" "${WORK_DIR}/tag")
  signer(tarball_signer "${tarball}.asc" "${tarball}")
  expect("the key that signed the tag and the tarball" "${tag_signer} ${tarball_signer}"
         "${release_key} ${release_key}")

  # The published recipes: the tarball's sum and the release key, as the clone has it.
  file(SHA256 "${tarball}" sum)
  file(STRINGS "${published}/arch/PKGBUILD" filled REGEX "^(sha256sums|validpgpkeys)=")
  expect("the published PKGBUILD's sums and keys" "${filled}"
         "sha256sums=('${sum}' 'SKIP');validpgpkeys=('${release_key}')")
  file(READ "${clone}/packaging/release-key.asc" key)
  # The key in each published place, the packed debian/ for upload among them.
  set(upload "${WORK_DIR}/debian upload")
  file(MAKE_DIRECTORY "${upload}")
  execute_process(COMMAND tar -xzf "${published}/${name}-debian.tar.gz" WORKING_DIRECTORY "${upload}")
  foreach(copy IN ITEMS "${published}/tolvane-config-release-key.asc"
                        "${published}/rpm/tolvane-config-release-key.asc"
                        "${published}/debian/upstream/signing-key.asc"
                        "${upload}/debian/upstream/signing-key.asc")
    file(READ "${copy}" text)
    if(NOT text STREQUAL key)
      fail("${copy} is not packaging/release-key.asc")
    endif()
  endforeach()

  # PACKAGING.md's check, on downloads of the release files, each in a folder of its own:
  # as uploaded, in a packager's keyring that has seen no key yet and in the releaser's,
  # which holds the other key too; changed by a byte with its checksum made to match, as
  # whoever changed it would, so that the signature alone tells; signed by the other key,
  # which the releaser's keyring trusts; and intact, with a checksum that is not its own,
  # which a recipe would then record.
  doc_fragment(verify "${SOURCE_DIR}/PACKAGING.md" release verify)
  foreach(download IN ITEMS intact:fresh:0 intact:releaser:0 changed:releaser:1
                            other-key:releaser:1 wrong-sum:releaser:1)
    string(REPLACE ":" ";" row "${download}")
    list(GET row 0 what)
    list(GET row 1 keyring)
    list(GET row 2 refused)
    set(dir "${WORK_DIR}/download ${what} ${keyring}")
    file(MAKE_DIRECTORY "${dir}")
    file(COPY "${tarball}" "${tarball}.sha256" "${tarball}.asc"
              "${published}/tolvane-config-release-key.asc" DESTINATION "${dir}")
    set(home "${gnupghome}")
    if(keyring STREQUAL "fresh")
      set(home "${WORK_DIR}/fresh")
      gnupg_home("${home}")
    endif()
    if(what STREQUAL "changed")
      file(APPEND "${dir}/${name}.tar.gz" "x")
      file(SHA256 "${dir}/${name}.tar.gz" changed_sum)
      file(WRITE "${dir}/${name}.tar.gz.sha256" "${changed_sum}  ${name}.tar.gz\n")
    elseif(what STREQUAL "other-key")
      run_block("${dir}" "gpg --batch --yes --detach-sign --armor ${name}.tar.gz")
      signer(by "${dir}/${name}.tar.gz.asc" "${dir}/${name}.tar.gz")
      expect("the signature by the default key" "${by}" "${other}")
    elseif(what STREQUAL "wrong-sum")
      file(WRITE "${dir}/${name}.tar.gz.sha256"
           "0000000000000000000000000000000000000000000000000000000000000000  ${name}.tar.gz\n")
    endif()
    run_block("${dir}" "${verify}" "GNUPGHOME=${home}")
    if(refused AND block_rc EQUAL 0)
      fail("PACKAGING.md's check accepted the ${what} tarball:\n${block_out}")
    elseif(NOT refused AND NOT block_rc EQUAL 0)
      fail("PACKAGING.md's check refused the release in the ${keyring} keyring "
           "(${block_rc}):\n${block_out}")
    endif()
    if(refused)
      # The recipes are published only for the release key's signature of the tarball
      # that matches its sum.
      set(publish_dir "${WORK_DIR}/publish ${what}")
      file(MAKE_DIRECTORY "${publish_dir}")
      file(COPY "${dir}/${name}.tar.gz" "${dir}/${name}.tar.gz.sha256" "${dir}/${name}.tar.gz.asc"
           DESTINATION "${publish_dir}")
      execute_process(COMMAND "${CMAKE_COMMAND}" -E env ${env} sh
                              "${clone}/packaging/publish.sh" "${publish_dir}"
                      RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
      if(rc EQUAL 0 OR EXISTS "${publish_dir}/recipes")
        fail("packaging/publish.sh published recipes for the ${what} tarball (${rc}):\n${out}")
      endif()
    endif()
  endforeach()

  # Nor for a key file that holds another key beside the release key, whose signatures
  # the published signing-key.asc would accept too.
  set(publish_dir "${WORK_DIR}/publish two keys")
  file(MAKE_DIRECTORY "${publish_dir}")
  file(COPY "${tarball}" "${tarball}.sha256" "${tarball}.asc" DESTINATION "${publish_dir}")
  gnupg_export("${gnupghome}" "${other}" "${WORK_DIR}/other-key.asc")
  file(READ "${WORK_DIR}/other-key.asc" other_text)
  file(WRITE "${WORK_DIR}/two-keys.asc" "${key}${other_text}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env ${env} sh "${clone}/packaging/publish.sh"
                          "${publish_dir}" "${WORK_DIR}/two-keys.asc"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(rc EQUAL 0 OR EXISTS "${publish_dir}/recipes")
    fail("packaging/publish.sh published recipes for a key file of two keys (${rc}):\n${out}")
  endif()
endif()

gnupg_end("${gnupghome}")
gnupg_end("${WORK_DIR}/fresh")
finish_test()
