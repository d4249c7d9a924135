# SPDX-License-Identifier: BSD-2-Clause
# Makes the source release OUT_DIR/NAME-VERSION.tar.gz, whose one top folder is
# NAME-VERSION/, and beside it NAME-VERSION.tar.gz.sha256, a line `sha256sum -c` reads.
# Run with cmake -P and SOURCE_DIR, OUT_DIR, NAME and VERSION (the dist target does).
#
# The same tree gives the same bytes wherever it lies, whoever makes it, under any umask
# and at any time: names are sorted, owner and group are 0, modes are 0644 or 0755, every
# mtime is the commit's, and gzip writes no name or time. Distributions check the
# checksum of what they download against the one they recorded, so a tarball that changed
# when made again would look tampered with.
#
# What goes in:
# - From a git clone with nothing uncommitted: the files of HEAD, as git holds them. The
#   tarball is a release of that commit.
# - From an unpacked tarball (its MANIFEST and .tarball-version are there, and no .git):
#   the files its MANIFEST lists, which must be unchanged. This makes the same tarball
#   again, byte for byte, without git.
# - Otherwise (a clone with uncommitted changes, or a copy without git): the files as they
#   stand. Its .tarball-version says it is a snapshot and not a release, so that nobody
#   mistakes it for one; the distcheck target refuses it.
#
# What stays out: what only git and the hosted CI need (.gitignore, .gitattributes, .ci/,
# whose script copies a clone by git's file list). Everything a build and the whole suite
# need goes in, the lint configuration and the benchmarks included.
#
# The tarball adds two files: MANIFEST, the SHA-256 of every other file in `sha256sum -c`
# form (so an unpacked tree can be checked with `sha256sum -c MANIFEST`), and
# .tarball-version, which names the version, the commit and its time.

cmake_minimum_required(VERSION 3.25)
foreach(variable IN ITEMS SOURCE_DIR OUT_DIR NAME VERSION)
  if(NOT DEFINED ${variable} OR "${${variable}}" STREQUAL "")
    message(FATAL_ERROR "dist.cmake needs -D${variable}")
  endif()
endforeach()

set(top "${NAME}-${VERSION}")
set(tarball "${OUT_DIR}/${top}.tar.gz")
set(stage "${OUT_DIR}/dist-stage")
set(tree "${stage}/${top}")
set(ENV{LC_ALL} C)
# What tar and gzip take from the environment would change the bytes: TAR_OPTIONS can
# leave files out or store other owners, GZIP ask for another way of compressing. Where
# git's own variables name a repository, index or work tree (a hook sets them), git
# would read those and not SOURCE_DIR. The machine's attributes file would be read by
# git's status.
foreach(variable IN ITEMS TAR_OPTIONS GZIP GIT_DIR GIT_INDEX_FILE GIT_WORK_TREE)
  unset(ENV{${variable}})
endforeach()
set(ENV{GIT_ATTR_NOSYSTEM} 1)

find_program(TAR NAMES gtar tar)
find_program(GZIP gzip)
if(NOT TAR OR NOT GZIP)
  message(FATAL_ERROR "dist needs GNU tar and gzip on PATH")
endif()
execute_process(COMMAND "${TAR}" --version OUTPUT_VARIABLE tar_version ERROR_QUIET)
if(NOT tar_version MATCHES "GNU tar")
  message(FATAL_ERROR "dist needs GNU tar (for --sort=name and fixed owners); ${TAR} is not")
endif()
# Another gzip (busybox's, pigz) writes other bytes for the same tar stream, so the
# checksum a release was published with would not match a tarball made again.
execute_process(COMMAND "${GZIP}" --version OUTPUT_VARIABLE gzip_version
                ERROR_VARIABLE gzip_version)
if(NOT gzip_version MATCHES "^gzip [0-9][^\n]*\nCopyright [^\n]* Free Software Foundation")
  string(REGEX REPLACE "\n.*" "" gzip_version "${gzip_version}")
  message(FATAL_ERROR "dist needs GNU gzip, whose output the release's checksum is of; "
                      "${GZIP} is not (${gzip_version})")
endif()

# Sets OUT to a glob pattern that matches the path PATH and nothing else: file(GLOB) reads
# [, ], *, ? (and a backslash before them) in any part of its pattern, folder names
# included, so that a build folder named "x [1]" would otherwise match nothing.
function(glob_literal path out)
  string(REGEX REPLACE "([][*?\\\\])" "[\\1]" path "${path}")
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

# What only git or the hosted CI needs, by path relative to the top.
function(excluded path out)
  if(path MATCHES "^(\\.gitignore|\\.gitattributes|\\.ci/.*|\\.git(/.*)?)$"
     OR path MATCHES "(^|/)\\.gitattributes$" OR path MATCHES "(^|/)\\.gitignore$")
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# Runs git in the source tree; sets git_out, fails as WHAT when git does.
# A user's log.showSignature would put gpg's report before the commit time.
function(git what)
  execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" --no-optional-locks
                          -c log.showSignature=false ${ARGN}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "dist: git ${what} failed in ${SOURCE_DIR} (${rc}): ${err}")
  endif()
  set(git_out "${out}" PARENT_SCOPE)
endfunction()

# Copies the files FILES (relative to SOURCE_DIR) into the stage, with their modes.
function(stage_files)
  foreach(file IN LISTS ARGN)
    get_filename_component(dir "${file}" DIRECTORY)
    if(IS_SYMLINK "${SOURCE_DIR}/${file}" OR NOT EXISTS "${SOURCE_DIR}/${file}"
       OR IS_DIRECTORY "${SOURCE_DIR}/${file}")
      message(FATAL_ERROR "dist: ${SOURCE_DIR}/${file} is not a plain file")
    endif()
    file(COPY "${SOURCE_DIR}/${file}" DESTINATION "${tree}/${dir}")
  endforeach()
endfunction()

file(REMOVE_RECURSE "${stage}")
file(MAKE_DIRECTORY "${tree}")

# Build trees inside the source tree stay out of a snapshot: this build's, wherever it
# lies, and any folder holding a CMakeCache.txt.
set(build_dirs build)
# Where either is reached through a link, the folders they really are tell.
file(REAL_PATH "${SOURCE_DIR}" source_real)
file(REAL_PATH "${OUT_DIR}" out_real)
file(RELATIVE_PATH out_rel "${source_real}" "${out_real}")
if(NOT out_rel MATCHES "^\\.\\.(/|$)" AND NOT IS_ABSOLUTE "${out_rel}" AND NOT out_rel STREQUAL "")
  list(APPEND build_dirs "${out_rel}")
endif()
glob_literal("${SOURCE_DIR}" source_glob)
file(GLOB_RECURSE caches LIST_DIRECTORIES false RELATIVE "${SOURCE_DIR}"
     "${source_glob}/*/CMakeCache.txt")
foreach(cache IN LISTS caches)
  get_filename_component(dir "${cache}" DIRECTORY)
  list(APPEND build_dirs "${dir}")
endforeach()
set(build_tree_regex "")
foreach(dir IN LISTS build_dirs)
  string(REGEX REPLACE "([][+.*?()^$|\\\\])" "\\\\\\1" dir "${dir}")
  list(APPEND build_tree_regex "^${dir}/")
endforeach()
list(JOIN build_tree_regex "|" build_tree_regex)

set(kind "")
find_program(GIT git)
if(GIT AND EXISTS "${SOURCE_DIR}/.git")
  git("rev-parse" rev-parse --verify HEAD^{commit})
  string(STRIP "${git_out}" commit)
  git("log" log -1 --format=%ct "${commit}")
  string(STRIP "${git_out}" epoch)
  # Changes to tracked files make a snapshot. Untracked files do not go into a release
  # and leave it one, but are named, since a file forgotten by `git add` is missing from it.
  git("status" status --porcelain --untracked-files=no)
  set(changes "${git_out}")
  git("ls-files" -c core.quotePath=false ls-files --others --exclude-standard)
  string(REGEX REPLACE "\n$" "" untracked "${git_out}")
  string(REPLACE "\n" ";" untracked "${untracked}")
  list(FILTER untracked EXCLUDE REGEX "${build_tree_regex}")
  if(changes STREQUAL "")
    if(untracked)
      list(JOIN untracked "\n  " names)
      message(WARNING "dist: these files are not committed and not in the tarball:\n  ${names}")
    endif()
    set(kind release)
    # The committed files as git holds them, blob by blob. git archive would apply the
    # attributes of the clone's .git/info/attributes, the user's and the machine's
    # (line ends, export-ignore, export-subst), none of which is part of the commit.
    git("ls-tree" -c core.quotePath=false ls-tree -r --full-tree "${commit}")
    string(REGEX REPLACE "\n$" "" entries "${git_out}")
    string(REPLACE "\n" ";" entries "${entries}")
    foreach(entry IN LISTS entries)
      if(NOT entry MATCHES "^(100644|100755) blob ([0-9a-f]+)\t([^\"].*)$")
        message(FATAL_ERROR "dist: commit ${commit} holds what a release cannot carry as "
                            "a plain file (a link, a submodule or a name git quotes): "
                            "${entry}")
      endif()
      set(mode "${CMAKE_MATCH_1}")
      set(blob "${CMAKE_MATCH_2}")
      set(file "${CMAKE_MATCH_3}")
      excluded("${file}" out)
      if(out)
        continue()
      endif()
      get_filename_component(dir "${tree}/${file}" DIRECTORY)
      file(MAKE_DIRECTORY "${dir}")
      execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" cat-file blob "${blob}"
                      OUTPUT_FILE "${tree}/${file}" RESULT_VARIABLE rc ERROR_VARIABLE err)
      if(NOT rc EQUAL 0)
        message(FATAL_ERROR "dist: reading ${file} of ${commit} failed (${rc}): ${err}")
      endif()
      if(mode STREQUAL "100755")
        file(CHMOD "${tree}/${file}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
             GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
      endif()
    endforeach()
    set(provenance "commit ${commit}")
  else()
    set(kind snapshot)
    string(REGEX REPLACE "\n$" "" changes "${changes}")
    message(WARNING "dist: ${SOURCE_DIR} has uncommitted changes, so ${top}.tar.gz is a "
                    "snapshot of the working tree and not a release:\n${changes}")
    git("ls-files" -c core.quotePath=false ls-files --cached)
    string(REGEX REPLACE "\n$" "" listed "${git_out}")
    string(REPLACE "\n" ";" listed "${listed}")
    list(APPEND listed ${untracked})
    set(files "")
    foreach(file IN LISTS listed)
      excluded("${file}" out)
      # A file deleted but not yet committed is listed and absent: it is not in the tree.
      if(NOT out AND EXISTS "${SOURCE_DIR}/${file}")
        list(APPEND files "${file}")
      endif()
    endforeach()
    stage_files(${files})
    set(provenance "snapshot of commit ${commit} with uncommitted changes, not a release")
  endif()
elseif(EXISTS "${SOURCE_DIR}/MANIFEST" AND EXISTS "${SOURCE_DIR}/.tarball-version")
  set(kind remade)
  file(STRINGS "${SOURCE_DIR}/.tarball-version" lines)
  set(epoch "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^date ([0-9]+)$")
      set(epoch "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  if(epoch STREQUAL "")
    message(FATAL_ERROR "dist: ${SOURCE_DIR}/.tarball-version names no date")
  endif()
  # The tree must be the one the MANIFEST describes: a changed file would go out under
  # the name and checksum of a release it is not.
  file(STRINGS "${SOURCE_DIR}/MANIFEST" lines)
  set(files "")
  set(changed "")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^([0-9a-f]+)  (.+)$")
      message(FATAL_ERROR "dist: ${SOURCE_DIR}/MANIFEST holds a line that is not "
                          "'<sha256>  <file>': ${line}")
    endif()
    set(sum "${CMAKE_MATCH_1}")
    set(file "${CMAKE_MATCH_2}")
    if(NOT EXISTS "${SOURCE_DIR}/${file}")
      list(APPEND changed "${file} (missing)")
      continue()
    endif()
    file(SHA256 "${SOURCE_DIR}/${file}" actual)
    if(NOT actual STREQUAL sum)
      list(APPEND changed "${file}")
    endif()
    list(APPEND files "${file}")
  endforeach()
  if(changed)
    list(JOIN changed "\n  " changed)
    message(FATAL_ERROR "dist: ${SOURCE_DIR} is an unpacked tarball whose files differ "
                        "from its MANIFEST, so it cannot be made again as that release:\n"
                        "  ${changed}")
  endif()
  stage_files(${files})
  file(COPY "${SOURCE_DIR}/MANIFEST" "${SOURCE_DIR}/.tarball-version" DESTINATION "${tree}")
else()
  set(kind snapshot)
  # No git: every file but build trees. Its time is SOURCE_DATE_EPOCH where the caller
  # sets one, as reproducible builds do, or the newest file's.
  file(GLOB_RECURSE listed LIST_DIRECTORIES false RELATIVE "${SOURCE_DIR}" "${source_glob}/*")
  set(files "")
  set(newest 0)
  foreach(file IN LISTS listed)
    excluded("${file}" out)
    if(out OR file MATCHES "${build_tree_regex}")
      continue()
    endif()
    list(APPEND files "${file}")
    file(TIMESTAMP "${SOURCE_DIR}/${file}" mtime "%s" UTC)
    if(mtime GREATER newest)
      set(newest "${mtime}")
    endif()
  endforeach()
  stage_files(${files})
  if(NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
    set(epoch "$ENV{SOURCE_DATE_EPOCH}")
  else()
    set(epoch "${newest}")
  endif()
  message(WARNING "dist: ${SOURCE_DIR} is neither a git clone nor an unpacked tarball, so "
                  "${top}.tar.gz is a snapshot and not a release")
  set(provenance "snapshot of a tree without git, not a release")
endif()

if(NOT epoch MATCHES "^[0-9]+$")
  message(FATAL_ERROR "dist: no commit time to give the files (${epoch})")
endif()

# The tarball's own two files, but where it is made again from itself.
if(NOT kind STREQUAL "remade")
  glob_literal("${tree}" tree_glob)
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${tree}" "${tree_glob}/*")
  list(REMOVE_ITEM files MANIFEST .tarball-version)
  list(SORT files)
  set(manifest "")
  foreach(file IN LISTS files)
    file(SHA256 "${tree}/${file}" sum)
    string(APPEND manifest "${sum}  ${file}\n")
  endforeach()
  file(WRITE "${tree}/MANIFEST" "${manifest}")
  file(WRITE "${tree}/.tarball-version" "${NAME} ${VERSION}\n${provenance}\ndate ${epoch}\n")
endif()

# Owner, group, modes and times fixed; the umask and the user leave no trace.
file(REMOVE "${tarball}.part")
execute_process(
  COMMAND "${TAR}" --sort=name --format=gnu --owner=0 --group=0 --numeric-owner
          "--mtime=@${epoch}" "--mode=go-w,a+rX,u+w" -C "${stage}" -cf - "${top}"
  COMMAND "${GZIP}" -9 -n
  OUTPUT_FILE "${tarball}.part"
  RESULTS_VARIABLE rcs ERROR_VARIABLE err)
if(NOT rcs STREQUAL "0;0")
  file(REMOVE "${tarball}.part")
  message(FATAL_ERROR "dist: tar or gzip failed (${rcs}): ${err}")
endif()
file(RENAME "${tarball}.part" "${tarball}")
file(SHA256 "${tarball}" sum)
file(WRITE "${tarball}.sha256" "${sum}  ${top}.tar.gz\n")
file(REMOVE_RECURSE "${stage}")
message(STATUS "${kind}: ${tarball}")
message(STATUS "sha256: ${sum}")
