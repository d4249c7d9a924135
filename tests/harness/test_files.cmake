# SPDX-License-Identifier: BSD-2-Clause
# A copy of BUILD_DIR's test files in WORK_DIR/tree, for a harness test's own ctest.
# Included by the harness scripts after tests/lib.cmake.

# ctest writes its log into the folder it lists, where the running ctest keeps its own:
# it lists a copy of the folders' test files instead, which name what they include by
# its full path.
# The run's test root file becomes ROOT_FILE_COPY where that is set, so that a test that
# the copy runs works below the harness test's folder.
function(copy_test_files folder)
  # A folder without tests may have no file, which ctest passes over too.
  if(NOT EXISTS "${BUILD_DIR}/${folder}/CTestTestfile.cmake")
    return()
  endif()
  file(READ "${BUILD_DIR}/${folder}/CTestTestfile.cmake" text)
  if(DEFINED ROOT_FILE_COPY)
    string(REPLACE "${TEST_ROOT_FILE}" "${ROOT_FILE_COPY}" copied "${text}")
  else()
    set(copied "${text}")
  endif()
  file(WRITE "${WORK_DIR}/tree/${folder}/CTestTestfile.cmake" "${copied}")
  string(REGEX MATCHALL "\nsubdirs\\(\"[^\"]*\"\\)" subdirectories "${text}")
  foreach(line IN LISTS subdirectories)
    string(REGEX REPLACE "^\nsubdirs\\(\"(.*)\"\\)$" "\\1" subdirectory "${line}")
    if(NOT IS_ABSOLUTE "${subdirectory}")
      copy_test_files("${folder}/${subdirectory}")
    endif()
  endforeach()
endfunction()
