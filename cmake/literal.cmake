# SPDX-License-Identifier: BSD-2-Clause
# Writes a value as a CMake bracket argument, in which nothing is expanded or escaped
# whatever the reader's policies: [=[...]=] with as many "=" as it takes for the closing
# bracket to occur first where it is written. A "]" and that many "=" at the value's end
# would close it too, one bracket early. Every CMake literal the build writes, into the
# package and into the install script, goes through here.
function(tolvane_cmake_literal out value)
  set(level "")
  while(value MATCHES "]${level}(]|$)")
    string(APPEND level "=")
  endwhile()
  set(${out} "[${level}[${value}]${level}]" PARENT_SCOPE)
endfunction()
