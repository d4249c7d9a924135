# SPDX-License-Identifier: BSD-2-Clause
# The packaging guide quotes the Conan recipe's package_info for recipes of other
# projects; the quote is the recipe's own text, so that what is tried by hand is what is
# shown.
include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")
set(README "${SOURCE_DIR}/PACKAGING.md")

readme_fragment(fragment conan)
file(READ "${SOURCE_DIR}/conanfile.py" recipe)
# The recipe's method is indented as a method; the quote stands at the left margin.
string(REGEX REPLACE "\n$" "" indented "${fragment}")
string(REPLACE "\n" "\n    " indented "    ${indented}")
string(FIND "${recipe}" "${indented}" at)
if(at EQUAL -1)
  fail("conanfile.py does not hold the README's package_info:\n${fragment}")
endif()
file(READ "${SOURCE_DIR}/packaging/vcpkg/tolvane-config/portfile.cmake" portfile)
foreach(line IN ITEMS "set(VCPKG_FIXUP_ELF_RPATH OFF)" "OPTIONS_RELEASE \"-DCMAKE_INSTALL_BINDIR=tools/\${PORT}\""
                      "-DTOLVANE_RELOCATABLE=ON")
  string(FIND "${portfile}" "${line}" at)
  if(at EQUAL -1)
    fail("the vcpkg port has no '${line}', which PACKAGING.md says it has")
  endif()
endforeach()
finish_test()
