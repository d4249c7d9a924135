# SPDX-License-Identifier: BSD-2-Clause
# An overlay port that builds tolvane-config from the checkout it lies in
# (vcpkg install tolvane-config --overlay-ports=<checkout>/packaging/vcpkg). vcpkg copies
# installed trees about, so the tool is built relocatable.
get_filename_component(SOURCE_PATH "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)

# One program and its data files: a debug build would only be a second copy.
set(VCPKG_BUILD_TYPE release)
# The tool links the C library alone and finds its tree itself. vcpkg's run-path fixup
# would add $ORIGIN entries that the loader then searches at every start.
set(VCPKG_FIXUP_ELF_RPATH OFF)
# The tool is a program for builds; it has no headers.
set(VCPKG_POLICY_EMPTY_INCLUDE_FOLDER enabled)

# The tool goes where vcpkg keeps tools. vcpkg_cmake_configure adds its own
# CMAKE_INSTALL_BINDIR after OPTIONS, and before OPTIONS_RELEASE, so it is given there.
vcpkg_cmake_configure(
    SOURCE_PATH "${SOURCE_PATH}"
    OPTIONS -DTOLVANE_RELOCATABLE=ON -DBUILD_TESTING=OFF
    OPTIONS_RELEASE "-DCMAKE_INSTALL_BINDIR=tools/${PORT}"
)
vcpkg_cmake_install()
vcpkg_cmake_config_fixup(PACKAGE_NAME Tolvane CONFIG_PATH lib/cmake/Tolvane)
vcpkg_fixup_pkgconfig()
vcpkg_install_copyright(FILE_LIST "${SOURCE_PATH}/LICENSE")
