# SPDX-License-Identifier: BSD-2-Clause
# What the cross tests share. Run each script with cmake -P and these variables:
#   ROOT         the folder below the test root that holds the sysroot and the consumers
#   TOOL_BUILD   the cross build of the tool, in the build folder: it only compiles
#   TOOLCHAIN    the toolchain file
#   QEMU         qemu-aarch64
#   SOURCE_DIR, GENERATOR, FIXTURES   as for tests/lib.cmake
#   PROBE_DIR    tests/probe: the stand-in library and the program that links it
#
# The sysroot is laid out as the target's root: the cross compiler's C library in /lib,
# the account files in /etc (qemu -L serves them to the target program) and the project
# installed with the prefix /usr.

include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")

set(sysroot "${ROOT}/sysroot")
set(tool_build "${TOOL_BUILD}")
set(target_values "${ROOT}/target-values.txt")
set(target_ldflags "${ROOT}/target-ldflags.txt")
set(cross_cxx aarch64-linux-gnu-g++)
get_filename_component(consumer "${CMAKE_SCRIPT_MODE_FILE}" NAME_WE)
if(VARIANT)
  string(APPEND consumer "_${VARIANT}")
endif()
set(work "${ROOT}/${consumer}")

# Runs the target PROGRAM (and ARGN) under qemu with ROOT_DIR as the target's root; sets
# out, err and status in the caller.
function(run_target root_dir program)
  execute_process(COMMAND "${QEMU}" -L "${root_dir}" "${program}" ${ARGN}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE o ERROR_VARIABLE e)
  set(out "${o}" PARENT_SCOPE)
  set(err "${e}" PARENT_SCOPE)
  set(status "${rc}" PARENT_SCOPE)
endfunction()

# The values of the target's view with the link directory seen from the build machine:
# inside the sysroot.
function(values_with_link_dir out)
  file(READ "${target_values}" values)
  string(REGEX REPLACE "(^|\n)libdir=" "\\1libdir=${sysroot}" values "${values}")
  set(${out} "${values}" PARENT_SCOPE)
endfunction()

# A program built for the target must carry the target's library directory as its
# run-time path, and run on a copy of the sysroot as the target's root with the build's
# sysroot hidden, so that it can find its library only where the target has it.
function(expect_runs_on_target program)
  file(READ "${target_ldflags}" ldflags)
  string(REGEX REPLACE "^-L([^ ]*) .*" "\\1" libdir "${ldflags}")
  find_program(READELF NAMES aarch64-linux-gnu-readelf readelf REQUIRED)
  execute_process(COMMAND "${READELF}" -d "${program}" OUTPUT_VARIABLE dynamic)
  if(dynamic MATCHES "\\((RUNPATH|RPATH)\\)[^[]*\\[([^]]*)\\]")
    set(runpath "${CMAKE_MATCH_1}=${CMAKE_MATCH_2}")
  else()
    set(runpath "(none)")
  endif()
  expect("${program}: run-time path" "${runpath}" "RUNPATH=${libdir}")

  set(target_root "${work}/target-root")
  set(hidden "${work}/empty")
  file(REMOVE_RECURSE "${target_root}" "${hidden}")
  file(MAKE_DIRECTORY "${hidden}")
  file(COPY "${sysroot}/" DESTINATION "${target_root}")
  private_mounts(unshare)
  execute_process(
    COMMAND ${unshare} sh -c
            "mount --make-rprivate / && mount --bind \"$1\" \"$2\" && exec \"$3\" -L \"$4\" \"$5\""
            sh "${hidden}" "${sysroot}" "${QEMU}" "${target_root}" "${program}"
    RESULT_VARIABLE rc OUTPUT_VARIABLE o ERROR_VARIABLE e)
  expect("${program} on the target" "${o}${e}|${rc}" "tvprobe 42\n|0")
  set(tool_failed "${tool_failed}" PARENT_SCOPE)
endfunction()

function(finish)
  if(tool_failed)
    message(FATAL_ERROR "${consumer} failed")
  endif()
endfunction()
