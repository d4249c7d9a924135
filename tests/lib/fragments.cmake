# SPDX-License-Identifier: BSD-2-Clause
# The code blocks the documents mark, which the tests run as they stand.
# Included by tests/lib.cmake.

# The code block after the marker <!-- KIND: NAME --> in the document FILE.
function(doc_fragment out file kind name)
  file(READ "${file}" text)
  string(FIND "${text}" "<!-- ${kind}: ${name} -->" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${file} has no fragment marked <!-- ${kind}: ${name} -->")
  endif()
  string(SUBSTRING "${text}" ${at} -1 text)
  if(NOT text MATCHES "```[a-z]*\n([^`]*)```")
    message(FATAL_ERROR "${file}: no code block after the ${name} marker")
  endif()
  set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

# The fragment of the README (README, the script's variable) that follows the line
# <!-- consumer: NAME -->.
function(readme_fragment out name)
  doc_fragment(fragment "${README}" consumer "${name}")
  set(${out} "${fragment}" PARENT_SCOPE)
endfunction()
