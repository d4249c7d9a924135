# SPDX-License-Identifier: BSD-2-Clause
# A static build against glibc is refused with its reason: glibc would still load NSS
# modules of its own version at run time.

include("${CMAKE_CURRENT_LIST_DIR}/../lib.cmake")

configure("${WORK_DIR}/build" -DTOLVANE_STATIC=ON)
string(REGEX REPLACE "[ \n]+" " " said "${configure_log}")
if(configure_rc EQUAL 0 OR NOT said MATCHES "TOLVANE_STATIC=ON needs a C library other than \
glibc: a static glibc program still loads the NSS modules of its own glibc version")
  fail("a static glibc configure was not refused with its reason:\n${configure_log}")
endif()

finish_test()
