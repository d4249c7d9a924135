# SPDX-License-Identifier: BSD-2-Clause
# The dist target gives the same bytes from two clones of one commit: at paths of other
# lengths (one with blanks), by root and by an ordinary user, under umasks 022 and 077,
# in two time zones, and with one clone checked out with CRLF line ends and git archive's
# own umask unset. The tarball and its .sha256 check, and it holds the one top folder,
# owner 0, modes 0644 and 0755 only (the scripts keep theirs), its MANIFEST and
# .tarball-version, and nothing only git needs. Then what dist makes of trees that are
# not a commit: a clone with a changed file is a snapshot, which the distcheck target
# refuses; an untracked file stays out of a release and is named; an unpacked tarball
# with a changed file is refused. Between them, one row for each setting of the clone, the
# user and the machine that git, tar and gzip read, and a clone at a path of glob
# characters: the same bytes, or a refusal that names the cause.
include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")

set(origin "${WORK_DIR}/origin")
make_origin("${origin}")
set(top tolvane-config-${VERSION})
set(tarball_name "${top}.tar.gz")

# Configures the clone CLONE in BUILD and makes the tarball there with the dist target,
# as USER ("self", or "nobody" as root), under UMASK, in time zone TZ.
function(dist_in clone build user umask tz)
  set(run "${CMAKE_COMMAND}" -E env ${git_env} "TZ=${tz}")
  if(user STREQUAL "nobody")
    # The test root is root's alone (mode 0700), so nobody could not reach its clone
    # there. In a mount namespace of its own, nobody's folder is bound over the test root,
    # which hides all else in it: the clone lies at another path there, and nobody sees
    # nothing but what it owns.
    string(REPLACE "${nobody_area}" "${test_root}" clone "${clone}")
    string(REPLACE "${nobody_area}" "${test_root}" build "${build}")
    set(run unshare --mount sh -ec "mount --make-rprivate /
mount --bind \"$1\" \"$2\"
if [ -e \"$2/dist\" ]
then
  echo \"the test root is not hidden\" >&2
  exit 1
fi
shift 2
exec \"$@\"" sh "${nobody_area}" "${test_root}"
            setpriv --reuid=nobody --regid=nogroup --clear-groups ${run} "HOME=${test_root}")
  endif()
  execute_process(
    COMMAND ${run} sh -ec "umask ${umask}
\"$1\" -S \"$2\" -B \"$3\" -G \"$4\" -DBUILD_TESTING=OFF >/dev/null
\"$1\" --build \"$3\" --target dist" sh "${CMAKE_COMMAND}" "${clone}" "${build}" "${GENERATOR}"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "dist in ${clone} as ${user} failed (${rc}):\n${out}")
  endif()
  # CMake wraps its warnings: their words, one blank apart.
  string(REGEX REPLACE "[ \n]+" " " out "${out}")
  set(dist_log "${out}" PARENT_SCOPE)
endfunction()

execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
set(a "${WORK_DIR}/a")
set(nobody_area "${WORK_DIR}/nobody")
set(b_parent "${nobody_area}/a longer path/with blanks in it")
set(b "${b_parent}/clone b")
file(MAKE_DIRECTORY "${b_parent}")
git_in("${WORK_DIR}" clone -q "${origin}" "${a}")
git_in("${WORK_DIR}" clone -q --config core.autocrlf=true --config tar.umask=0
       "file://${origin}" "${b}")
set(b_user self)
if(uid STREQUAL "0")
  set(b_user nobody)
  run_checked("handing clone b to nobody" chown -R nobody:nogroup "${nobody_area}")
else()
  message(STATUS "not root: both clones are made by this user, under two umasks")
endif()
# The CRLF checkout is real: a text file of clone b ends its lines with CR LF.
file(READ "${b}/LICENSE" license HEX)
if(NOT license MATCHES "0d0a")
  fail("clone b was meant to be checked out with CRLF line ends")
endif()

dist_in("${a}" "${WORK_DIR}/a-build" self 022 UTC)
dist_in("${b}" "${b_parent}/build b" ${b_user} 077 Pacific/Kiritimati)
set(ta "${WORK_DIR}/a-build/${tarball_name}")
set(tb "${b_parent}/build b/${tarball_name}")
file(SHA256 "${ta}" sum_a)
file(SHA256 "${tb}" sum_b)
expect("the tarballs of clone a and clone b" "${sum_b}" "${sum_a}")
file(READ "${ta}.sha256" sha_a)
file(READ "${tb}.sha256" sha_b)
expect("clone a's .sha256" "${sha_a}" "${sum_a}  ${tarball_name}\n")
expect("clone b's .sha256" "${sha_b}" "${sha_a}")
execute_process(COMMAND sha256sum -c "${tarball_name}.sha256"
                WORKING_DIRECTORY "${WORK_DIR}/a-build" RESULT_VARIABLE rc OUTPUT_VARIABLE out
                ERROR_VARIABLE out)
expect("sha256sum -c on the .sha256" "${rc}|${out}" "0|${tarball_name}: OK\n")

# What the tarball holds, as tar lists it.
execute_process(COMMAND tar -tvzf "${ta}" --numeric-owner OUTPUT_VARIABLE listing
                RESULT_VARIABLE rc)
string(REGEX REPLACE "\n$" "" listing "${listing}")
string(REPLACE "\n" ";" listing "${listing}")
set(names "")
set(executables "")
foreach(line IN LISTS listing)
  if(NOT line MATCHES "^([-d])([-rwx][-rwx][-rwx][-rwx][-rwx][-rwx][-rwx][-rwx][-rwx]) 0/0 +[0-9]+ [-0-9]+ [:0-9]+ (.*)$")
    fail("a tarball entry that is not owned by 0/0 with mode 0644 or 0755:\n${line}")
    continue()
  endif()
  set(kind "${CMAKE_MATCH_1}")
  set(mode "${CMAKE_MATCH_2}")
  set(name "${CMAKE_MATCH_3}")
  if(NOT mode MATCHES "^(rw-r--r--|rwxr-xr-x)$" OR (kind STREQUAL "d" AND NOT mode STREQUAL "rwxr-xr-x"))
    fail("${name} has mode ${mode}")
  endif()
  string(FIND "${name}" "${top}/" at)
  if(NOT at EQUAL 0 AND NOT name STREQUAL "${top}/")
    fail("${name} lies outside the one top folder ${top}/")
  endif()
  list(APPEND names "${name}")
  if(kind STREQUAL "-" AND mode STREQUAL "rwxr-xr-x")
    list(APPEND executables "${name}")
  endif()
endforeach()
git_in("${a}" ls-files -s)
string(REGEX MATCHALL "100755 [0-9a-f]+ 0\t[^\n]+" scripts "${git_out}")
list(TRANSFORM scripts REPLACE "^100755 [0-9a-f]+ 0\t" "${top}/")
list(FILTER scripts EXCLUDE REGEX "^${top}/\\.ci/")
expect("the tarball's executables, against git's" "${executables}" "${scripts}")
foreach(name IN ITEMS MANIFEST .tarball-version CMakeLists.txt CMakePresets.json .clang-format)
  if(NOT "${top}/${name}" IN_LIST names)
    fail("the tarball lacks ${name}")
  endif()
endforeach()
foreach(name IN ITEMS .gitignore .ci/)
  if("${top}/${name}" IN_LIST names)
    fail("the tarball holds ${name}, which only git needs")
  endif()
endforeach()
execute_process(COMMAND tar -xOzf "${ta}" "${top}/.tarball-version" OUTPUT_VARIABLE version_file)
expect("the tarball's .tarball-version" "${version_file}"
       "tolvane-config ${VERSION}\ncommit ${origin_commit}\ndate 1798000000\n")

# A tracked change makes a snapshot that says so, and the distcheck target's check
# refuses it before building anything.
file(APPEND "${a}/README.md" "A change not committed.\n")
dist_in("${a}" "${WORK_DIR}/a-build" self 022 UTC)
if(NOT dist_log MATCHES "uncommitted changes, so [^ ]+ is a snapshot" OR NOT dist_log MATCHES " M README\\.md")
  fail("dist made a tarball of a changed clone without saying so:\n${dist_log}")
endif()
execute_process(COMMAND tar -xOzf "${ta}" "${top}/.tarball-version" "${top}/README.md"
                OUTPUT_VARIABLE snapshot)
if(NOT snapshot MATCHES "\nsnapshot of commit ${origin_commit} with uncommitted changes, not a release\n"
   OR NOT snapshot MATCHES "A change not committed")
  fail("a changed clone's tarball does not say it is a snapshot of the change:\n${snapshot}")
endif()
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env ${git_env} "${CMAKE_COMMAND}" --build "${WORK_DIR}/a-build"
          --target distcheck
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(rc EQUAL 0 OR NOT out MATCHES "is not a release")
  fail("the distcheck target took a snapshot for a release (${rc}):\n${out}")
endif()

# An untracked file leaves a release one, stays out of it, and is named.
git_in("${a}" checkout -q -- README.md)
file(WRITE "${a}/forgotten.txt" "not added\n")
dist_in("${a}" "${WORK_DIR}/a-build" self 022 UTC)
file(SHA256 "${ta}" sum)
expect("the tarball of the clone with an untracked file" "${sum}" "${sum_a}")
if(NOT dist_log MATCHES "not committed and not in the tarball: forgotten\\.txt")
  fail("dist did not name the untracked file it left out:\n${dist_log}")
endif()

# What the machine, the user and the clone set for git, tar and gzip: each row leaves the
# release the commit's bytes, or dist refuses it naming the cause and writes no tarball.
# The rows share clone a, at a commit carrying a signature (that no key here verifies)
# so that log.showSignature has something to show, and made into a folder whose path
# holds glob characters. The first row, with none of the settings, gives the bytes the
# others must match.
git_in("${a}" cat-file commit HEAD)
string(REGEX REPLACE "(\ncommitter [^\n]*\n)"
       "\\1gpgsig -----BEGIN PGP SIGNATURE-----\n \n iQEzBAABCAAdFiEE\n -----END PGP SIGNATURE-----\n"
       signed "${git_out}")
file(WRITE "${WORK_DIR}/signed-commit" "${signed}")
git_in("${a}" hash-object -t commit -w "${WORK_DIR}/signed-commit")
string(STRIP "${git_out}" signed_commit)
git_in("${a}" checkout -q --detach "${signed_commit}")
set(settings "${WORK_DIR}/settings")
file(WRITE "${settings}/crlf" "* text eol=crlf\n")
file(WRITE "${settings}/ignore" "CMakeLists.txt export-ignore\n*.md export-ignore\n* export-subst\n")
file(WRITE "${settings}/attributes.gitconfig" "[core]\n\tattributesFile = ${settings}/crlf\n")
file(WRITE "${settings}/signature.gitconfig" "[log]\n\tshowSignature = true\n")
# A gzip that is not GNU gzip, as busybox's would be: no --version, but a usage text that
# names gzip, and other bytes.
find_program(real_gzip gzip REQUIRED)
file(WRITE "${settings}/other gzip/gzip" "#!/bin/sh
if [ \"$1\" = --version ]; then
  echo 'BusyBox v1.36.1 (2023-06-10 00:00:00 UTC) multi-call binary.' >&2
  echo 'Usage: gzip [-cfkdt123456789] [FILE]...' >&2
  exit 1
fi
exec '${real_gzip}' \"$@\" -1
")
file(CHMOD "${settings}/other gzip/gzip" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(row_out "${WORK_DIR}/out [1]*?")
set(row_tarball "${row_out}/${tarball_name}")

# Runs dist on clone a with its .git/info/attributes copied from the settings file
# INFO ("" for none) and the environment ARGN. EXPECT is "same" for the first row's bytes
# (the first row sets them) or a pattern of the refusal.
function(setting_row what info expect)
  if(info STREQUAL "")
    file(REMOVE "${a}/.git/info/attributes")
  else()
    file(COPY_FILE "${settings}/${info}" "${a}/.git/info/attributes")
  endif()
  file(REMOVE_RECURSE "${row_out}")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env ${git_env} ${ARGN}
            "${CMAKE_COMMAND}" "-DSOURCE_DIR=${a}" "-DOUT_DIR=${row_out}" -DNAME=tolvane-config
            "-DVERSION=${VERSION}" -P "${SOURCE_DIR}/cmake/dist.cmake"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  string(REGEX REPLACE "[ \n]+" " " out "${out}")
  if(expect STREQUAL "same")
    if(NOT rc EQUAL 0)
      fail("dist with ${what} failed (${rc}):\n${out}")
      return()
    endif()
    file(SHA256 "${row_tarball}" sum)
    if(signed_sum STREQUAL "")
      # The first row's tarball holds what clone a's release does, the commit being
      # another one of the same tree.
      foreach(tarball IN ITEMS row_tarball ta)
        execute_process(COMMAND tar -tzf "${${tarball}}" OUTPUT_VARIABLE names_${tarball})
        execute_process(COMMAND tar -xOzf "${${tarball}}" "${top}/MANIFEST"
                        OUTPUT_VARIABLE manifest_${tarball})
      endforeach()
      expect("the names in the tarball of ${row_out}" "${names_row_tarball}" "${names_ta}")
      expect("the MANIFEST in the tarball of ${row_out}" "${manifest_row_tarball}"
             "${manifest_ta}")
      set(signed_sum "${sum}" PARENT_SCOPE)
    elseif(NOT sum STREQUAL signed_sum)
      execute_process(COMMAND tar -tzf "${row_tarball}" OUTPUT_VARIABLE names)
      string(REGEX MATCHALL "\n" entries "${names}")
      list(LENGTH entries entries)
      fail("dist with ${what} made other bytes (${sum}, not ${signed_sum}), ${entries} "
           "entries:\n${out}")
    endif()
  elseif(rc EQUAL 0 OR NOT out MATCHES "${expect}" OR EXISTS "${row_tarball}")
    fail("dist with ${what} was not refused as '${expect}' (${rc}):\n${out}")
  endif()
endfunction()

set(signed_sum "")
setting_row("none of the settings" "" same)
setting_row("the clone's info/attributes converting line ends" crlf same)
setting_row("the clone's info/attributes with export-ignore and export-subst" ignore same)
setting_row("the user's core.attributesFile" "" same
            "GIT_CONFIG_GLOBAL=${settings}/attributes.gitconfig")
setting_row("the machine's core.attributesFile" "" same GIT_CONFIG_NOSYSTEM=
            "GIT_CONFIG_SYSTEM=${settings}/attributes.gitconfig")
setting_row("log.showSignature" "" same "GIT_CONFIG_GLOBAL=${settings}/signature.gitconfig")
setting_row("GZIP" "" same GZIP=--rsyncable GZIP_OPT=-1)
setting_row("TAR_OPTIONS" "" same "TAR_OPTIONS=--exclude=*.md --owner=1000")
# As a hook of another repository would have them.
setting_row("git's repository, index and work tree variables" "" same
            "GIT_DIR=${origin}/.git" "GIT_INDEX_FILE=${WORK_DIR}/no index"
            "GIT_WORK_TREE=${settings}")
setting_row("another gzip first on PATH" "" "needs GNU gzip.*other gzip/gzip is not \\(BusyBox"
            "PATH=${settings}/other gzip:$ENV{PATH}")
file(REMOVE "${a}/.git/info/attributes")
# The clone moved to a folder whose path holds glob characters and a blank.
set(a_moved "${WORK_DIR}/a [a-z]* ?")
file(RENAME "${a}" "${a_moved}")
set(a "${a_moved}")
setting_row("the clone at a path of glob characters" "" same)
if(signed_sum STREQUAL "")
  fail("the first row made no tarball for the others to match")
endif()
# A commit holding a symbolic link: a release carries plain files only.
execute_process(COMMAND "${CMAKE_COMMAND}" -E echo_append LICENSE
                COMMAND "${CMAKE_COMMAND}" -E env ${git_env} "${GIT}" -C "${a}"
                        hash-object -w --stdin
                OUTPUT_VARIABLE link_blob OUTPUT_STRIP_TRAILING_WHITESPACE)
git_in("${a}" ls-tree HEAD)
set(head_tree "${git_out}")
# And one holding a file whose name git quotes (a backslash): a release would carry the
# quoted spelling in place of the name. Each: what, the entry, the refusal.
set(odd_entries
  "a link|120000 blob ${link_blob}\tlink|120000 blob [0-9a-f]+.link"
  "a file whose name git quotes|100644 blob ${link_blob}\tback\\slash.txt|back..slash")
foreach(odd IN LISTS odd_entries)
  string(REPLACE "|" ";" odd "${odd}")
  list(GET odd 0 what)
  list(GET odd 1 entry)
  list(GET odd 2 said)
  file(WRITE "${WORK_DIR}/odd-tree" "${head_tree}${entry}\n")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env ${git_env} "${GIT}" -C "${a}" mktree
                  INPUT_FILE "${WORK_DIR}/odd-tree" OUTPUT_VARIABLE odd_tree
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  git_in("${a}" commit-tree -p HEAD -m "${what}" "${odd_tree}")
  string(STRIP "${git_out}" odd_commit)
  git_in("${a}" checkout -q --detach "${odd_commit}")
  setting_row("a commit holding ${what}" "" "cannot carry as a plain file .*${said}")
  git_in("${a}" checkout -q --detach "${signed_commit}")
endforeach()
# A clone that lost the object of a file it has checked out: git's status does not read
# it, so only reading it tells.
git_in("${a}" rev-parse HEAD:CMakeLists.txt)
string(REGEX MATCH "^(..)([0-9a-f]+)" object "${git_out}")
set(object "${a}/.git/objects/${CMAKE_MATCH_1}/${CMAKE_MATCH_2}")
if(NOT EXISTS "${object}")
  fail("CMakeLists.txt's object is not loose in clone a: ${object}")
endif()
file(REMOVE "${object}")
setting_row("a clone missing an object" "" "reading CMakeLists\\.txt of [0-9a-f]+ failed")

# An unpacked tarball with a changed file is refused, naming it: it would go out under
# the release's name with other contents.
set(unpacked "${WORK_DIR}/unpacked [u]*?")
file(MAKE_DIRECTORY "${unpacked}")
run_checked("unpacking" tar -xzf "${ta}" -C "${unpacked}")
file(APPEND "${unpacked}/${top}/src/main.cpp" "// changed\n")
execute_process(
  COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${unpacked}/${top}" "-DOUT_DIR=${WORK_DIR}/re"
          -DNAME=tolvane-config "-DVERSION=${VERSION}" -P "${SOURCE_DIR}/cmake/dist.cmake"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
string(REGEX REPLACE "[ \n]+" " " out "${out}")
if(rc EQUAL 0 OR NOT out MATCHES "differ from its MANIFEST" OR NOT out MATCHES "src/main\\.cpp")
  fail("dist remade a changed unpacked tarball (${rc}):\n${out}")
endif()
if(EXISTS "${WORK_DIR}/re/${tarball_name}")
  fail("the refused dist still left ${tarball_name}")
endif()

# A copy without git and without the tarball's own files is a snapshot that says so, at
# the time SOURCE_DATE_EPOCH gives; build trees in it (build/, and any folder holding a
# CMakeCache.txt) stay out, and so does the folder dist writes to, here inside the copy
# and named through a link, where a second run finds the first one's tarball.
set(copy "${WORK_DIR}/copy [c]*?")
set(copy_out "${WORK_DIR}/copy link/out")
file(MAKE_DIRECTORY "${copy}")
run_checked("unpacking" tar -xzf "${ta}" --strip-components=1 -C "${copy}")
file(REMOVE "${copy}/MANIFEST" "${copy}/.tarball-version")
file(WRITE "${copy}/build/leftover.o" "")
file(WRITE "${copy}/out of tree/CMakeCache.txt" "")
file(WRITE "${copy}/out of tree/tool" "")
file(CREATE_LINK "${copy}" "${WORK_DIR}/copy link" SYMBOLIC)
foreach(run IN ITEMS first second)
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env SOURCE_DATE_EPOCH=1798000123
            "${CMAKE_COMMAND}" "-DSOURCE_DIR=${copy}" "-DOUT_DIR=${copy_out}"
            -DNAME=tolvane-config "-DVERSION=${VERSION}" -P "${SOURCE_DIR}/cmake/dist.cmake"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    break()
  endif()
endforeach()
if(NOT rc EQUAL 0)
  fail("dist of a copy without git failed (${rc}):\n${out}")
else()
  set(copy_tarball "${copy_out}/${tarball_name}")
  execute_process(COMMAND tar -xOzf "${copy_tarball}" "${top}/.tarball-version"
                  OUTPUT_VARIABLE version_file)
  expect("the copy's .tarball-version" "${version_file}"
         "tolvane-config ${VERSION}\nsnapshot of a tree without git, not a release\ndate 1798000123\n")
  execute_process(COMMAND tar -tzf "${copy_tarball}" OUTPUT_VARIABLE copy_names)
  if(copy_names MATCHES "leftover|out of tree|/out/")
    fail("the copy's snapshot holds its build trees:\n${copy_names}")
  endif()
  # Every file of the release, and no other, though the copy's path holds glob characters.
  execute_process(COMMAND tar -tzf "${ta}" OUTPUT_VARIABLE release_names)
  expect("the copy's files, against the release's" "${copy_names}" "${release_names}")
endif()
finish_test()
