# SPDX-License-Identifier: BSD-2-Clause
# Which build an install script belongs to. A build's folder holds one folder per
# subdirectory (src, man, package), each with its own part of the install script, which
# the top folder's script includes. A second build configured into one of those folders
# (build/package inside build) replaces that part with its own whole install script, or
# has its own replaced: installing either build then installs a mixture of the two,
# under the wrong prefix. Each part checks that it is run as a part of its own build.

# The first rule of the top folder's install script: names the build being installed,
# and refuses, before anything is installed, when one of its parts' folders (ARGN) holds
# a build of its own, or when it is itself run as a part of another build's install.
function(tolvane_install_top)
  tolvane_cmake_literal(build "${PROJECT_BINARY_DIR}")
  set(check "")
  foreach(part IN LISTS ARGN)
    tolvane_cmake_literal(cache "${PROJECT_BINARY_DIR}/${part}/CMakeCache.txt")
    string(APPEND check "if(EXISTS ${cache})
  message(FATAL_ERROR \"cannot install the build in '${PROJECT_BINARY_DIR}': its folder \"
    \"'${PROJECT_BINARY_DIR}/${part}' holds another build of its own, which has replaced \"
    \"that part of its install. Give each build a folder that is not inside another \"
    \"build's, and configure both again.\")
endif()
")
  endforeach()
  install(CODE "if(NOT DEFINED tolvane_install_build)
  set(tolvane_install_build ${build})
  ${check}
elseif(NOT tolvane_install_build STREQUAL ${build})
  message(FATAL_ERROR \"cannot install the build in '\${tolvane_install_build}': its folder \"
    \"'${PROJECT_BINARY_DIR}' holds another build of its own, which has replaced that \"
    \"part of its install. Give each build a folder that is not inside another build's, \"
    \"and configure both again.\")
endif()" ALL_COMPONENTS)
endfunction()

# The first rule of a subdirectory's part: refuses to be installed on its own when its
# folder also holds a build of its own, whose install script this part replaced.
function(tolvane_install_part)
  tolvane_cmake_literal(cache "${CMAKE_CURRENT_BINARY_DIR}/CMakeCache.txt")
  file(RELATIVE_PATH part "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
  install(CODE "if(NOT DEFINED tolvane_install_build AND EXISTS ${cache})
  message(FATAL_ERROR \"cannot install '${CMAKE_CURRENT_BINARY_DIR}' as a build: it is \"
    \"the folder of the build in '${PROJECT_BINARY_DIR}' that installs only its \"
    \"'${part}' part, and the build once configured here has lost its \"
    \"install script to it. Give each build a folder that is not inside another build's, \"
    \"and configure both again.\")
endif()" ALL_COMPONENTS)
endfunction()
