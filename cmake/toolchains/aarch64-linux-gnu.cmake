# SPDX-License-Identifier: BSD-2-Clause
# Cross-compiles for 64-bit Arm Linux with Debian's cross compiler (g++-aarch64-linux-gnu):
#   cmake -S . -B build-arm64 --toolchain cmake/toolchains/aarch64-linux-gnu.cmake
# Give -DCMAKE_SYSROOT=<dir> to build against a sysroot of the target's, and
# -DCMAKE_CROSSCOMPILING_EMULATOR=qemu-aarch64 to run target programs on this machine.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# Programs run on the build machine; libraries, headers and packages belong to the target
# and are looked for only below the sysroot or CMAKE_FIND_ROOT_PATH. With neither given,
# the root is the cross compiler's own target tree (/usr/aarch64-linux-gnu on Debian),
# where its C library lies: without a root, "only below it" would search the build
# machine's own folders, and a consumer would find the build machine's x86-64 packages.
if(NOT CMAKE_SYSROOT AND NOT CMAKE_FIND_ROOT_PATH)
  execute_process(COMMAND "${CMAKE_C_COMPILER}" -print-file-name=libc.so
                  OUTPUT_VARIABLE _tolvane_target_libc OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(IS_ABSOLUTE "${_tolvane_target_libc}")
    cmake_path(NORMAL_PATH _tolvane_target_libc)
    cmake_path(GET _tolvane_target_libc PARENT_PATH _tolvane_target_root)
    cmake_path(GET _tolvane_target_root PARENT_PATH _tolvane_target_root)
    set(CMAKE_FIND_ROOT_PATH "${_tolvane_target_root}")
  endif()
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
