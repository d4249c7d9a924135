# SPDX-License-Identifier: BSD-2-Clause
# The build machine's aarch64-linux-gnu-tolvane-config answers for the sysroot without an
# emulator: for every row of the option table, and for the missing accounts, its output
# and status are the target tool's under qemu on the same root, ids from the root's own
# account files included; only the -L directory lies below the sysroot, where the build
# machine links. Then what it must refuse: a triplet with no install, a sysroot that is
# not there or that the rule refuses, a damaged values file and a root with no account
# file, each with one line on standard error, status 1 and nothing on standard output.
# And with no sysroot given, on a root / that holds the target's install and accounts (a
# mount namespace of its own), the target's answers. ARCH_TOOL is the native build's
# tolvane-config-arch.

include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")

file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}/bin")
set(triplet aarch64-linux-gnu)
set(arch_tool "${work}/bin/${triplet}-tolvane-config")
file(CREATE_LINK "${ARCH_TOOL}" "${arch_tool}" SYMBOLIC)
set(target_tool "${sysroot}${CMAKE_INSTALL_PREFIX}/bin/tolvane-config")
set(values_below "${CMAKE_INSTALL_PREFIX}/lib/${triplet}/tolvane-config/values")
if(NOT EXISTS "${sysroot}${values_below}")
  fail("the cross install has no values file at ${values_below}")
  finish()
  return()
endif()

# Runs PROGRAM with PKG_CONFIG_SYSROOT_DIR set to ROOT (unset for "-") and ARGN.
function(run_arch program root)
  set(env --unset=PKG_CONFIG_SYSROOT_DIR)
  if(NOT root STREQUAL "-")
    set(env "PKG_CONFIG_SYSROOT_DIR=${root}")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env ${env} "${program}" ${ARGN}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE o ERROR_VARIABLE e)
  set(out "${o}" PARENT_SCOPE)
  set(err "${e}" PARENT_SCOPE)
  set(status "${rc}" PARENT_SCOPE)
endfunction()

# A root of the test's own with ACCOUNTS' files (a fixture, or "none") in its etc and the
# shared sysroot's C library and install reached through links, so that qemu runs the
# target tool in it. Sets the caller's root_dir.
function(make_root name accounts)
  set(dir "${work}/roots/${name}")
  file(MAKE_DIRECTORY "${dir}/etc")
  foreach(top IN ITEMS lib usr)
    file(CREATE_LINK "${sysroot}/${top}" "${dir}/${top}" SYMBOLIC)
  endforeach()
  if(NOT accounts STREQUAL "none")
    file(COPY "${FIXTURES}/${accounts}/passwd" "${FIXTURES}/${accounts}/group"
         DESTINATION "${dir}/etc")
  endif()
  set(root_dir "${dir}" PARENT_SCOPE)
endfunction()

# Every row of the option table, in turn and together, on the sysroot and on roots whose
# account lacks its group or its user: "root|arguments, split by ,".
make_root(nogroup nogroup)
set(nogroup_root "${root_dir}")
make_root(nouser nouser)
set(nouser_root "${root_dir}")
set(rows
  "${sysroot}|"
  "${sysroot}|--version"
  "${sysroot}|--version="
  "${sysroot}|--version=0.73.2,--version=0.73.3,--version=v0.8"
  "${sysroot}|--ldflags"
  "${sysroot}|--configfiles"
  "${sysroot}|--configfiles,--help,--ldflags,--version,--configfiles"
  "${nogroup_root}|--version,--configfiles,--ldflags"
  "${nouser_root}|--ldflags,--configfiles")
foreach(row IN LISTS rows)
  string(FIND "${row}" "|" bar)
  string(SUBSTRING "${row}" 0 ${bar} root)
  math(EXPR bar "${bar} + 1")
  string(SUBSTRING "${row}" ${bar} -1 args)
  string(REPLACE "," ";" args "${args}")
  run_target("${root}" "${target_tool}" ${args})
  # The link directory as the build machine sees it; the run-time path stays the target's.
  string(REGEX REPLACE "(^|\n)-L" "\\1-L${root}" expected "${out}")
  set(expected "${expected}|${err}|${status}")
  run_arch("${arch_tool}" "${root}" ${args})
  expect("${triplet}-tolvane-config ${args} in ${root}" "${out}|${err}|${status}" "${expected}")
endforeach()
run_arch("${arch_tool}" "${sysroot}" --configfiles)
if(NOT out MATCHES "\nmailuid=3101\nmailgid=3102\n")
  fail("the ids are not the sysroot's own:\n${out}")
endif()
# Without PKG_CONFIG_SYSROOT_DIR the root is "/": on a machine whose library folder holds
# the target's values (the sysroot's, bound over it in a mount namespace of this run's
# own) and whose /etc holds the target's accounts, the answers are the target tool's, byte
# for byte. Only where the library folder is not the one the machine's own programs load
# from.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr/local")
  run_target("${sysroot}" "${target_tool}" --version --ldflags --configfiles)
  set(expected "${out}|${err}|${status}")
  run_on_account_files(target sh -c "mount --bind \"\$1\" /usr/local/lib && shift && \
exec env -u PKG_CONFIG_SYSROOT_DIR \"\$@\"" sh "${sysroot}/usr/local/lib" "${arch_tool}"
    --version --ldflags --configfiles)
  expect("${triplet}-tolvane-config on the root /" "${out}|${err}|${status}" "${expected}")
endif()

# A trailing "/" names the same root.
run_arch("${arch_tool}" "${sysroot}/" --ldflags)
run_arch("${arch_tool}" "${sysroot}" --ldflags)
set(plain "${out}")
run_arch("${arch_tool}" "${sysroot}/" --ldflags)
expect("PKG_CONFIG_SYSROOT_DIR with a trailing /" "${out}" "${plain}")

# Values files damaged each its own way, in roots that hold the target's accounts.
file(READ "${sysroot}${values_below}" good)
string(REPLACE "\nuserdb=" "\nuserdb=userdb-" relative "${good}")
string(REGEX REPLACE "\nlibdir=[^\n]*" "" no_libdir "${good}")
string(REGEX REPLACE "\nmailuser=[^\n]*" "\nmailuser=palvern#id" hash "${good}")
string(REGEX REPLACE "\nsbindir=[^\n]*" "\nsbindir=/usr/lo\tcal/sbin" tab "${good}")
string(REPLACE "triplet=${triplet}" "triplet=arm-linux-gnueabihf" other_arch "${good}")
string(REGEX REPLACE "\n$" "" cut "${good}")
set(damages
  "relative|userdb 'userdb-/.*': is not an absolute path"
  "no_libdir|has no line libdir= where one is due"
  "hash|mailuser 'palvern#id': byte '#'"
  "tab|sbindir '/usr/lo\\x09cal/sbin': byte '\\x09'"
  "other_arch|is for 'arm-linux-gnueabihf', not for ${triplet}"
  "cut|its last line has no line end"
  "extra|has lines after the last value")
foreach(damage IN LISTS damages)
  string(REPLACE "|" ";" damage "${damage}")
  list(GET damage 0 name)
  list(GET damage 1 said)
  make_root(${name} target)
  file(REMOVE "${root_dir}/usr")
  if(name STREQUAL "extra")
    set(text "${good}libdir=/elsewhere\n")
  else()
    set(text "${${name}}")
  endif()
  file(WRITE "${root_dir}${values_below}" "${text}")
  list(APPEND refusals "${root_dir}|${triplet}|--version|values file '${root_dir}${values_below}'.*${said}")
endforeach()

# A root with no account files, one that is not there, one not given as an absolute
# path, and one the library directory's rule refuses.
make_root(no_accounts none)
file(MAKE_DIRECTORY "${work}/with blank")
list(APPEND refusals
  "${sysroot}|riscv64-linux-gnu|--version|cannot read the values file '${sysroot}${CMAKE_INSTALL_PREFIX}/lib/riscv64-linux-gnu/tolvane-config/values': No such file or directory"
  "${root_dir}|${triplet}|--configfiles|cannot read the account file '${root_dir}/etc/group': No such file or directory"
  "${work}/missing|${triplet}|--version|PKG_CONFIG_SYSROOT_DIR '${work}/missing': No such file or directory"
  "${values_below}|${triplet}|--version|': Not a directory"
  "sysroot|${triplet}|--version|PKG_CONFIG_SYSROOT_DIR 'sysroot': is not an absolute path"
  "${work}/with blank|${triplet}|--ldflags|PKG_CONFIG_SYSROOT_DIR '${work}/with blank': byte ' '")
foreach(refusal IN LISTS refusals)
  string(REPLACE "|" ";" refusal "${refusal}")
  list(GET refusal 0 root)
  list(GET refusal 1 name)
  list(GET refusal 2 ask)
  list(GET refusal 3 said)
  if(root MATCHES "^/usr")
    set(root "${sysroot}${root}")
  endif()
  set(program "${work}/bin/${name}-tolvane-config")
  if(NOT EXISTS "${program}")
    file(CREATE_LINK "${ARCH_TOOL}" "${program}" SYMBOLIC)
  endif()
  run_arch("${program}" "${root}" ${ask})
  string(REGEX MATCHALL "\n" lines "${err}")
  list(LENGTH lines lines)
  string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" pattern "${said}")
  string(REPLACE "\\.\\*" ".*" pattern "${pattern}")
  if(NOT status EQUAL 1 OR NOT out STREQUAL "" OR NOT lines EQUAL 1
     OR NOT err MATCHES "^${name}-tolvane-config: .*${pattern}")
    fail("${name}-tolvane-config ${ask} in '${root}': want status 1, no output and one line \
saying ${said}; got ${status}, '${out}', '${err}'")
  endif()
endforeach()

# Run by its own name it cannot tell the architecture.
run_arch("${ARCH_TOOL}" "${sysroot}" --version)
expect("tolvane-config-arch by its own name" "${out}|${status}" "|1")
if(NOT err MATCHES "^tolvane-config-arch: cannot tell the architecture from the name")
  fail("tolvane-config-arch by its own name said: ${err}")
endif()
finish()
