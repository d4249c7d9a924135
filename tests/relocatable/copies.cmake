# SPDX-License-Identifier: BSD-2-Clause
# A relocatable install copied to a longer place, a shorter one and one with a UTF-8 name,
# with the original removed: at each, the tool, pkg-config, the CMake package and Meson
# give the paths of the copy, and a program linked through each runs. A symbolic link to
# the tool elsewhere answers for the tree the tool lies in.

include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")
require_program(PKGCONF pkgconf pkgconf)
require_program(MESON meson meson)

install_relocatable("${WORK_DIR}/orig" /srv/tolvane-configured)
set(long "${WORK_DIR}/a_place_much_longer_than_the_one_the_tree_was_installed_into/tree")
set(short "${WORK_DIR}/s")
set(utf8 "${WORK_DIR}/tølvane/配置")
foreach(place IN ITEMS long short utf8)
  get_filename_component(parent "${${place}}" DIRECTORY)
  file(MAKE_DIRECTORY "${parent}")
  file(COPY "${WORK_DIR}/orig/tree/" DESTINATION "${${place}}")
endforeach()
file(REMOVE_RECURSE "${WORK_DIR}/orig")

# The tool, at the place and through a link to it from elsewhere.
function(check_tool place tool name)
  set(lib "${place}/lib/palvern-tolvane")
  if(name STREQUAL "utf8")
    # A library directory holds only ASCII, so --ldflags refuses, after what came before.
    run_tool("${tool}" noaccount --version --ldflags --version)
    expect("${tool} --ldflags at a UTF-8 place" "${out}|${status}" "0.73.2\n|1")
    if(NOT err MATCHES "^tolvane-config: cannot report the install at '[^\n]*': byte '\\\\x[0-9a-f][0-9a-f]' is above 127[^\n]*\n$")
      fail("${tool} --ldflags at a UTF-8 place: ${err}")
    endif()
  else()
    run_tool("${tool}" noaccount --version --ldflags)
    expect("${tool} --version --ldflags" "${out}${err}|${status}"
           "0.73.2\n-L${lib} -Wl,-rpath -Wl,${lib}\n|0")
  endif()
  run_tool("${tool}" account --configfiles)
  report_text(report CONFDIR "${place}/etc/tolvane" UID 1042 GID 2042 SBINDIR "${place}/sbin")
  expect("${tool} --configfiles" "${out}${err}|${status}" "${report}|0")
  set(tool_failed "${tool_failed}" PARENT_SCOPE)
endfunction()

foreach(name IN ITEMS long short utf8)
  set(place "${${name}}")
  set(work "${WORK_DIR}/consumers_${name}")
  file(MAKE_DIRECTORY "${work}")
  values_at(expected "${place}")
  check_tool("${place}" "${place}/bin/tolvane-config" ${name})
  file(MAKE_DIRECTORY "${WORK_DIR}/links_${name}/bin")
  file(CREATE_LINK "${place}/bin/tolvane-config" "${WORK_DIR}/links_${name}/bin/tolvane-config"
       SYMBOLIC)
  check_tool("${place}" "${WORK_DIR}/links_${name}/bin/tolvane-config" ${name})

  # pkg-config: in normal form plainly, and byte for byte with --define-prefix, which sets
  # prefix from where the file lies.
  set(pc_env "${CMAKE_COMMAND}" -E env "PKG_CONFIG_PATH=${place}/lib/pkgconfig")
  foreach(define IN ITEMS "" --define-prefix)
    set(values "")
    foreach(key IN LISTS value_keys)
      if(key STREQUAL "version")
        set(ask --modversion)
      else()
        set(ask --variable=${key})
      endif()
      execute_process(COMMAND ${pc_env} "${PKGCONF}" ${define} ${ask} tolvane
                      OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE)
      string(APPEND values "${key}=${value}\n")
    endforeach()
    if(define STREQUAL "")
      normal_values(values "${values}")
    endif()
    expect("pkgconf ${define} --variable at ${place}" "${values}" "${expected}")
    execute_process(COMMAND ${pc_env} "${PKGCONF}" ${define} --variable=prefix tolvane
                    OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE)
    normal(value "${value}")
    expect("pkgconf ${define} --variable=prefix at ${place}" "${value}" "${place}")
  endforeach()
  if(NOT name STREQUAL "utf8")
    execute_process(COMMAND ${pc_env} "${PKGCONF}" --libs tolvane OUTPUT_VARIABLE libs
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    string(REGEX MATCH "^-L([^ ]*) -Wl,-rpath -Wl,([^ ]*)$" libs "${libs}")
    normal(link "${CMAKE_MATCH_1}")
    normal(rpath "${CMAKE_MATCH_2}")
    expect("pkgconf --libs at ${place}" "${link}|${rpath}"
           "${place}/lib/palvern-tolvane|${place}/lib/palvern-tolvane")
  endif()

  # The CMake package holds the library directory to the tool's rule, so at the UTF-8
  # place it refuses, as --ldflags does.
  if(name STREQUAL "utf8")
    execute_process(COMMAND "${CMAKE_COMMAND}" -S "${CMAKE_CURRENT_LIST_DIR}/../relocatable/find"
                            -B "${work}/find" -G "${GENERATOR}"
                            "-DTolvane_DIR=${place}/lib/cmake/Tolvane" "-DVALUES=${work}/found"
                    OUTPUT_QUIET ERROR_QUIET)
    file(STRINGS "${work}/found" found REGEX "^(found|message)=")
    if(NOT found MATCHES "^found=(0|FALSE);message=the install at '[^']*' cannot be reported: byte '\\\\x[0-9a-f][0-9a-f]' is above 127")
      fail("find_package(Tolvane) at the UTF-8 place: ${found}")
    endif()
    continue()
  endif()

  # The CMake package, in normal form as it is, and a program linked through it.
  run_checked("configuring the CMake consumer at ${place}" "${CMAKE_COMMAND}"
    -S "${CMAKE_CURRENT_LIST_DIR}/../consumers/cmake" -B "${work}/cmake" -G "${GENERATOR}"
    "-DCMAKE_CXX_COMPILER=${CXX}" "-DCMAKE_PREFIX_PATH=${place}"
    "-DVALUES=${work}/cmake_values.txt" "-DPROBE_DIR=${PROBE_DIR}")
  expect_file_text("find_package(Tolvane) at ${place}" "${work}/cmake_values.txt" "${expected}")
  expect_file_text("Tolvane::Tolvane's link directory at ${place}"
                   "${work}/cmake_values.txt.link_dir" "${place}/lib/palvern-tolvane\n")
  run_checked("building the CMake consumer at ${place}" "${CMAKE_COMMAND}" --build "${work}/cmake")
  run_probe("${work}/cmake/app")

  # Meson, through pkg-config: the same paths in normal form. Not at the UTF-8 place
  # (passed over above): pkgconf writes each byte above 127 in --libs behind a backslash,
  # which splits the characters, and Meson stops on the bytes that are then not UTF-8.
  run_checked("meson setup at ${place}" ${pc_env} "CXX=${CXX}" "${MESON}" setup
              "${work}/meson" "${CMAKE_CURRENT_LIST_DIR}/../consumers/meson"
              "-Dprobe_dir=${PROBE_DIR}")
  file(READ "${work}/meson/values.txt" values)
  normal_values(values "${values}")
  expect("dependency('tolvane') at ${place}" "${values}" "${expected}")
  run_checked("meson compile at ${place}" "${MESON}" compile -C "${work}/meson")
  run_probe("${work}/meson/app")
endforeach()

finish_test()
