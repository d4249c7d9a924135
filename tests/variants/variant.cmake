# SPDX-License-Identifier: BSD-2-Clause
# Builds the tool again with other installation settings and checks what it answers.
# Run with cmake -P and these variables:
#   CASE         which check to run (see the end of this file)
#   SOURCE_DIR   the project's source tree
#   WORK_DIR     a folder of the test's own
#   GENERATOR    CMake generator for the builds
#   CXX          C++ compiler, also used for the link test
#   NSS_WRAPPER  path of libnss_wrapper.so
#   FIXTURES     tests/fixtures
#   README       the README, whose consumer fragments are run as written

include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")

# Checks every answer of TOOL against the settings it was built with: LIBDIR, CONFDIR,
# LDAPRC, USER, GROUP, SBINDIR; ACCOUNTS names the fixture that holds that account with
# ids UID and GID, NOUSER one that holds the group alone.
function(check_answers tool)
  cmake_parse_arguments(PARSE_ARGV 1 a ""
    "LIBDIR;CONFDIR;LDAPRC;USER;GROUP;SBINDIR;ACCOUNTS;NOUSER;UID;GID" "")
  set(dir "${tool}")
  run_tool("${tool}" system --version --version=0.73.2 --version=0.73.3 --ldflags)
  expect("${dir}: --version, requirements, --ldflags" "${out}"
         "0.73.2\nyes\nno\n-L${a_LIBDIR} -Wl,-rpath -Wl,${a_LIBDIR}\n")
  run_tool("${tool}" "${a_ACCOUNTS}" --configfiles)
  expect("${dir}: --configfiles" "${out}" "\
userdb=${a_CONFDIR}/userdb
authdaemonrc=${a_CONFDIR}/authdaemonrc
authldaprc=${a_LDAPRC}
authmysqlrc=${a_CONFDIR}/authmysqlrc
authpgsqlrc=${a_CONFDIR}/authpgsqlrc
mailuser=${a_USER}
mailgroup=${a_GROUP}
mailuid=${a_UID}
mailgid=${a_GID}
sbindir=${a_SBINDIR}
")
  # The system's database has neither account, and its miss leaves errno alone.
  run_tool("${tool}" system --configfiles)
  expect("${dir}: missing group" "${err}|${status}"
         "Cannot obtain information for groupid ${a_GROUP}: No such group\n|1")
  run_tool("${tool}" "${a_NOUSER}" --configfiles)
  string(FIND "${err}" "Cannot obtain information for user ${a_USER}: " at)
  expect("${dir}: missing user" "${at}|${status}" "0|1")
  set(tool_failed "${tool_failed}" PARENT_SCOPE)
endfunction()

function(check_manual page)
  file(READ "${page}" text)
  foreach(value IN LISTS ARGN)
    string(REPLACE "\\" "\\e" value "${value}")
    string(REPLACE "-" "\\-" value "${value}")
    string(REPLACE " " "\\ " value "${value}")
    string(FIND "${text}" "\\%${value}" at)
    if(at EQUAL -1)
      fail("${page} does not show '${value}'")
    endif()
  endforeach()
  find_program(MAN man)
  if(MAN)
    execute_process(COMMAND "${MAN}" --warnings -l "${page}"
                    OUTPUT_QUIET ERROR_VARIABLE warnings RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0 OR NOT warnings STREQUAL "")
      fail("man --warnings -l ${page}: ${warnings}")
    endif()
  endif()
  set(tool_failed "${tool_failed}" PARENT_SCOPE)
endfunction()

# The fragment of the README that follows the line <!-- consumer: NAME -->.
function(readme_fragment out name)
  file(READ "${README}" text)
  string(FIND "${text}" "<!-- consumer: ${name} -->" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "README has no fragment marked <!-- consumer: ${name} -->")
  endif()
  string(SUBSTRING "${text}" ${at} -1 text)
  if(NOT text MATCHES "```[a-z]*\n([^`]*)```")
    message(FATAL_ERROR "README: no code block after the ${name} marker")
  endif()
  set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

# The library directory that the link tests' tool reports, with a stand-in library in it.
get_filename_component(link_tool_dir "${WORK_DIR}/../link_tool" ABSOLUTE)
set(link_libdir "${link_tool_dir}/lib/palvern-tolvane")

# Configures with -DSETTING in DIR/build, which must stop with a message holding REASON.
function(expect_refused dir setting reason)
  file(REMOVE_RECURSE "${dir}/build")
  configure("${dir}/build" "-D${setting}")
  string(REPLACE "\n" " " flat "${configure_log}")
  string(REGEX REPLACE " +" " " flat "${flat}")
  string(FIND "${flat}" "${reason}" at)
  if(configure_rc EQUAL 0 OR at EQUAL -1)
    fail("-D${setting} was not refused with '${reason}':\n${configure_log}")
  endif()
  set(tool_failed "${tool_failed}" PARENT_SCOPE)
endfunction()

# Builds a tool in DIR that reports LIBDIR, and puts the stand-in library there.
function(build_link_tool dir libdir)
  file(REMOVE_RECURSE "${dir}")
  configure_and_build("${dir}" "-DTOLVANE_LIBDIR=${libdir}")
  file(MAKE_DIRECTORY "${libdir}")
  run_checked("building libtvprobe.so" "${CXX}" -shared -fPIC -o "${libdir}/libtvprobe.so"
              "${CMAKE_CURRENT_LIST_DIR}/../probe/probe_lib.cpp")
endfunction()

# The README's configure-script fragment run with the tool built in TOOL_DIR, then a link
# in WORK with exactly its flags, and the program run.
function(link_with_shell_fragment tool_dir work)
  readme_fragment(fragment shell)
  file(MAKE_DIRECTORY "${work}")
  file(WRITE "${work}/configure.sh" "${fragment}
cd '${work}' &&
'${CXX}' -o probe '${CMAKE_CURRENT_LIST_DIR}/../probe/probe_main.cpp' $TOLVANE_LDFLAGS -ltvprobe
")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env "PATH=${tool_dir}/src:$ENV{PATH}"
                          sh "${work}/configure.sh"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE o ERROR_VARIABLE e)
  expect("the shell fragment" "${rc}|${o}${e}" "0|")
  run_probe("${work}/probe")
  set(tool_failed "${tool_failed}" PARENT_SCOPE)
endfunction()

# The README's CMake fragment in a project in WORK that links the stand-in library.
function(link_with_cmake_fragment tool_dir work)
  readme_fragment(fragment cmake)
  file(MAKE_DIRECTORY "${work}")
  file(WRITE "${work}/fragment.cmake" "${fragment}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env "PATH=${tool_dir}/src:$ENV{PATH}"
      "${CMAKE_COMMAND}" -S "${CMAKE_CURRENT_LIST_DIR}/consumer" -B "${work}/build"
      -G "${GENERATOR}" "-DCMAKE_CXX_COMPILER=${CXX}"
      "-DFRAGMENT=${work}/fragment.cmake" "-DPROBE_DIR=${CMAKE_CURRENT_LIST_DIR}/../probe"
    RESULT_VARIABLE rc OUTPUT_VARIABLE o ERROR_VARIABLE e)
  expect("configuring the consumer" "${rc}" "0")
  execute_process(COMMAND "${CMAKE_COMMAND}" --build "${work}/build"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE o ERROR_VARIABLE o)
  expect("building the consumer" "${rc}" "0")
  run_probe("${work}/build/app")
  set(tool_failed "${tool_failed}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

if(CASE STREQUAL "defaults")
  # A plain configure reports exactly the documented installation.
  configure_and_build("${WORK_DIR}/build")
  check_answers("${WORK_DIR}/build/src/tolvane-config" LIBDIR /usr/local/lib/palvern-tolvane
    CONFDIR /usr/local/etc/tolvane LDAPRC "" USER palvern GROUP palvern
    SBINDIR /usr/local/sbin ACCOUNTS account NOUSER nouser UID 1042 GID 2042)
  check_manual("${WORK_DIR}/build/man/tolvane-config.1" 0.73.2
    /usr/local/lib/palvern-tolvane /usr/local/etc/tolvane/userdb /usr/local/sbin)

elseif(CASE STREQUAL "custom")
  # Every setting by hand; a prefix given as well changes none of them.
  configure_and_build("${WORK_DIR}/build" -DCMAKE_INSTALL_PREFIX=/ignored
    -DTOLVANE_LIBDIR=/opt/tv/lib64/tv-lib -DTOLVANE_CONFDIR=/srv/tv/conf
    -DTOLVANE_AUTHLDAPRC=/srv/tv/ldap/authldaprc -DTOLVANE_MAILUSER=tvmail
    -DTOLVANE_MAILGROUP=tvgroup -DTOLVANE_SBINDIR=/opt/tv/system-bin)
  check_answers("${WORK_DIR}/build/src/tolvane-config" LIBDIR /opt/tv/lib64/tv-lib CONFDIR /srv/tv/conf
    LDAPRC /srv/tv/ldap/authldaprc USER tvmail GROUP tvgroup SBINDIR /opt/tv/system-bin
    ACCOUNTS variant NOUSER variant_nouser UID 7001 GID 7002)
  check_manual("${WORK_DIR}/build/man/tolvane-config.1" /opt/tv/lib64/tv-lib
    /srv/tv/conf/authpgsqlrc /srv/tv/ldap/authldaprc tvmail tvgroup /opt/tv/system-bin)

elseif(CASE STREQUAL "prefix")
  # The paths follow the prefix, also when it changes in an existing build tree, until
  # one of them is set by hand.
  set(dir "${WORK_DIR}/build")
  configure_and_build("${dir}" -DCMAKE_INSTALL_PREFIX=/pkg/tv)
  check_answers("${dir}/src/tolvane-config" LIBDIR /pkg/tv/lib/palvern-tolvane CONFDIR /pkg/tv/etc/tolvane
    LDAPRC "" USER palvern GROUP palvern SBINDIR /pkg/tv/sbin ACCOUNTS account NOUSER nouser
    UID 1042 GID 2042)
  configure_and_build("${dir}" -DCMAKE_INSTALL_PREFIX=/srv/second
    -DTOLVANE_SBINDIR=/by/hand/sbin)
  configure_and_build("${dir}" -DCMAKE_INSTALL_PREFIX=/srv/third)
  check_answers("${dir}/src/tolvane-config" LIBDIR /srv/third/lib/palvern-tolvane
    CONFDIR /srv/third/etc/tolvane LDAPRC "" USER palvern GROUP palvern
    SBINDIR /by/hand/sbin ACCOUNTS account NOUSER nouser UID 1042 GID 2042)

elseif(CASE STREQUAL "quoting")
  # Values reach the tool and the manual as they are, whatever C or roff makes of
  # quotes, backslashes, dollars and trigraphs, and they build with warnings as errors.
  set(conf [[/srv/odd "dir"\n\\ $HOME-x]])
  configure_and_build("${WORK_DIR}/build" "-DTOLVANE_CONFDIR=${conf}"
    [[-DTOLVANE_AUTHLDAPRC=/etc/ldap\new\authldaprc]] [[-DTOLVANE_SBINDIR=/srv/what??/sbin??=]]
    -DCMAKE_COMPILE_WARNING_AS_ERROR=ON)
  check_answers("${WORK_DIR}/build/src/tolvane-config" LIBDIR /usr/local/lib/palvern-tolvane
    CONFDIR "${conf}" LDAPRC [[/etc/ldap\new\authldaprc]] USER palvern GROUP palvern
    SBINDIR [[/srv/what??/sbin??=]] ACCOUNTS account NOUSER nouser UID 1042 GID 2042)
  check_manual("${WORK_DIR}/build/man/tolvane-config.1" "${conf}/userdb")

elseif(CASE STREQUAL "refused")
  # A value the answers cannot carry stops the configure with a message naming it.
  set(nl "\n")
  set(cr "\r")
  foreach(bad IN ITEMS
      "TOLVANE_LIBDIR=/usr/lib${nl}x|TOLVANE_LIBDIR holds a line break"
      "TOLVANE_CONFDIR=/etc${nl}x|TOLVANE_CONFDIR holds a line break"
      "TOLVANE_AUTHLDAPRC=/etc/a${cr}b|TOLVANE_AUTHLDAPRC holds a line break"
      "TOLVANE_MAILUSER=mail${nl}x|TOLVANE_MAILUSER holds a line break"
      "TOLVANE_MAILGROUP=mail${nl}|TOLVANE_MAILGROUP holds a line break"
      "TOLVANE_SBINDIR=/sbin${nl}x|TOLVANE_SBINDIR holds a line break"
      "TOLVANE_LIBDIR=/usr/my lib|TOLVANE_LIBDIR holds white space"
      "TOLVANE_LIBDIR=/usr/my\tlib|TOLVANE_LIBDIR holds white space"
      "TOLVANE_LIBDIR=|TOLVANE_LIBDIR is empty"
      # What tolvane.pc cannot carry is refused for the tool and the CMake package too.
      [[TOLVANE_CONFDIR=/etc/${x}|TOLVANE_CONFDIR holds '${']]
      "TOLVANE_MAILUSER=mail\\#x|TOLVANE_MAILUSER holds '\\#'"
      "TOLVANE_SBINDIR=/sbin\\|TOLVANE_SBINDIR ends in a backslash"
      "TOLVANE_MAILGROUP= mail|TOLVANE_MAILGROUP begins or ends with white space"
      "TOLVANE_CONFDIR=\t/etc/tv|TOLVANE_CONFDIR begins or ends with white space"
      # A relative path would depend on each caller's working directory.
      "TOLVANE_LIBDIR=rel/lib|TOLVANE_LIBDIR is not an absolute path"
      "TOLVANE_CONFDIR=etc/tv|TOLVANE_CONFDIR is not an absolute path"
      "TOLVANE_SBINDIR=sbin|TOLVANE_SBINDIR is not an absolute path"
      "TOLVANE_AUTHLDAPRC=ldap/authldaprc|TOLVANE_AUTHLDAPRC is not an absolute path")
    string(FIND "${bad}" "|" bar)
    string(SUBSTRING "${bad}" 0 ${bar} setting)
    math(EXPR bar "${bar} + 1")
    string(SUBSTRING "${bad}" ${bar} -1 reason)
    expect_refused("${WORK_DIR}" "${setting}" "${reason}")
  endforeach()

elseif(CASE STREQUAL "install")
  # A staged install holds the program, its manual page, tolvane.pc and the CMake
  # package, and nothing else.
  set(dir "${WORK_DIR}/build")
  configure_and_build("${dir}" -DCMAKE_INSTALL_PREFIX=/pkg/tv)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env "DESTDIR=${WORK_DIR}/stage"
                          "${CMAKE_COMMAND}" --install "${dir}"
                  RESULT_VARIABLE rc OUTPUT_QUIET)
  expect("cmake --install" "${rc}" 0)
  file(GLOB_RECURSE installed RELATIVE "${WORK_DIR}/stage" "${WORK_DIR}/stage/*")
  list(SORT installed)
  expect("installed files" "${installed}" "pkg/tv/bin/tolvane-config;\
pkg/tv/lib/cmake/Tolvane/TolvaneConfig.cmake;pkg/tv/lib/cmake/Tolvane/TolvaneConfigVersion.cmake;\
pkg/tv/lib/pkgconfig/tolvane.pc;pkg/tv/share/man/man1/tolvane-config.1")
  check_answers("${WORK_DIR}/stage/pkg/tv/bin/tolvane-config" LIBDIR /pkg/tv/lib/palvern-tolvane
    CONFDIR /pkg/tv/etc/tolvane LDAPRC "" USER palvern GROUP palvern SBINDIR /pkg/tv/sbin
    ACCOUNTS account NOUSER nouser UID 1042 GID 2042)
  check_manual("${WORK_DIR}/stage/pkg/tv/share/man/man1/tolvane-config.1"
    /pkg/tv/lib/palvern-tolvane /pkg/tv/etc/tolvane/authdaemonrc)

elseif(CASE STREQUAL "link_setup")
  # A tool whose library directory is real, with a stand-in library in it.
  build_link_tool("${link_tool_dir}" "${link_libdir}")

elseif(CASE STREQUAL "link_shell")
  link_with_shell_fragment("${link_tool_dir}" "${WORK_DIR}")
  # The same fragment must stop when the installed version is too old.
  readme_fragment(fragment shell)
  string(REPLACE "--version=0.70" "--version=0.74" too_new "${fragment}")
  file(WRITE "${WORK_DIR}/too_new.sh" "${too_new}\necho went on\n")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env "PATH=${link_tool_dir}/src:$ENV{PATH}"
                          sh "${WORK_DIR}/too_new.sh"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE o ERROR_VARIABLE e)
  expect("the shell fragment with a requirement not met" "${rc}|${o}${e}"
         "1|Tolvane 0.70 or later is needed\n")

elseif(CASE STREQUAL "link_cmake")
  link_with_cmake_fragment("${link_tool_dir}" "${WORK_DIR}")

elseif(CASE STREQUAL "libdir_table")
  # Every library directory configure accepts links and runs through both README
  # fragments; every other one is refused with a message that names the byte. Each row
  # is a directory below this test's folder and what must happen to it.
  string(ASCII 195 182 o_umlaut)
  set(rows
    "/plain/lib|links" "/odd@2=x~y+z_w.v-u|links" "/a,b|holds ','" "/a:b|holds ':'"
    "/it's|holds '''" "/q\"x|holds '\"'" "/b\\s|holds '\\'" "/a*|holds '*'"
    "/what?|holds '?'" "/a$b|holds '$'" "/a%b|holds '%'"
    "/a&b|holds '&'" "/a(b|holds '('" "/a`b|holds '`'" "/a<b|holds '<'"
    "/my lib|holds white space" "/t${o_umlaut}l|holds a byte above 127"
    # Last: an open bracket in a CMake list keeps the rows after it from splitting.
    "/[ab]|holds '['")
  foreach(row IN LISTS rows)
    string(FIND "${row}" "|" bar REVERSE)
    string(SUBSTRING "${row}" 0 ${bar} dir)
    math(EXPR bar "${bar} + 1")
    string(SUBSTRING "${row}" ${bar} -1 outcome)
    string(MD5 name "${dir}")
    set(case_dir "${WORK_DIR}/${name}")
    if(outcome STREQUAL "links")
      build_link_tool("${case_dir}/tool" "${case_dir}${dir}")
      link_with_shell_fragment("${case_dir}/tool" "${case_dir}/shell")
      link_with_cmake_fragment("${case_dir}/tool" "${case_dir}/cmake")
    else()
      expect_refused("${case_dir}" "TOLVANE_LIBDIR=${case_dir}${dir}" "TOLVANE_LIBDIR ${outcome}")
    endif()
  endforeach()

elseif(CASE STREQUAL "manual_narrow")
  # A long account name stays whole on a narrow terminal: no hyphen is put into it.
  set(name postmastersystemaccountname)
  configure_and_build("${WORK_DIR}/build" -DTOLVANE_MAILUSER=${name} -DTOLVANE_MAILGROUP=${name})
  find_program(MAN man)
  if(NOT MAN)
    message(FATAL_ERROR "man is not installed; install Debian's man-db")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env MANWIDTH=60 MAN_KEEP_FORMATTING=0
                          "${MAN}" -l "${WORK_DIR}/build/man/tolvane-config.1"
                  OUTPUT_VARIABLE page RESULT_VARIABLE rc)
  expect("man -l" "${rc}" 0)
  string(REGEX MATCHALL "postm" starts "${page}")
  string(REGEX MATCHALL "${name}" whole "${page}")
  list(LENGTH starts n_starts)
  list(LENGTH whole n_whole)
  expect("the account name, whole each time it starts at MANWIDTH=60" "${n_whole}" "${n_starts}")
  if(n_whole LESS 4)
    fail("the page shows the account name ${n_whole} times:\n${page}")
  endif()

elseif(CASE STREQUAL "build_type")
  # A plain configure builds optimised; a build type that is given is kept, None too.
  foreach(given IN ITEMS "" None Debug)
    set(dir "${WORK_DIR}/build-${given}")
    if(given STREQUAL "")
      configure("${dir}")
      set(want Release)
    else()
      configure("${dir}" "-DCMAKE_BUILD_TYPE=${given}")
      set(want "${given}")
    endif()
    expect("configure with build type '${given}'" "${configure_rc}" 0)
    file(STRINGS "${dir}/CMakeCache.txt" type REGEX "^CMAKE_BUILD_TYPE:")
    expect("build type when '${given}' is given" "${type}" "CMAKE_BUILD_TYPE:STRING=${want}")
  endforeach()

else()
  message(FATAL_ERROR "unknown CASE '${CASE}'")
endif()

if(tool_failed)
  message(FATAL_ERROR "case ${CASE} failed")
endif()
