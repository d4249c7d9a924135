# SPDX-License-Identifier: BSD-2-Clause
"""Conan 2 recipe for tolvane-config, built from this checkout.

Conan copies packages between caches, deploy folders and machines, so the tool is built
relocatable: the tool, tolvane.pc and the CMake package answer for wherever the package
folder lies. `conan create .` builds and packages it; the tests stay off unless the
option `tests` is set, since they need more than a consumer has (GoogleTest, nss_wrapper,
pkgconf and others: see README.md).
"""

import os
import re

from conan import ConanFile
from conan.tools.cmake import CMake, CMakeToolchain, cmake_layout
from conan.tools.files import copy, load


class TolvaneConfigConan(ConanFile):
    name = "tolvane-config"
    description = "Reports how the Tolvane authentication library is installed"
    license = "BSD-2-Clause"
    # A program that consumers run at build time: Conan puts its bin folder on PATH in the
    # run and build environments of those that require it.
    package_type = "application"
    settings = "os", "arch", "compiler", "build_type"
    options = {"tests": [True, False]}
    default_options = {"tests": False}
    # What a build with the tests needs too: the documents hold the fragments the tests
    # build and check, and the benchmark's measuring code holds the cost limits.
    exports_sources = ("CMakeLists.txt", "CMakePresets.json", "LICENSE", "README.md",
                       "CONTRIBUTING.md", "PACKAGING.md", "conanfile.py", "bench/*",
                       "cmake/*", "fuzz/*", "man/*", "package/*", "packaging/*", "src/*",
                       "tests/*")

    def set_version(self):
        text = load(self, os.path.join(self.recipe_folder, "CMakeLists.txt"))
        self.version = re.search(r"project\(tolvane-config VERSION (\S+)", text).group(1)

    def validate(self):
        # The tool finds its tree through /proc/self/exe; configure says the same.
        if self.settings.os != "Linux":
            from conan.errors import ConanInvalidConfiguration
            raise ConanInvalidConfiguration("a relocatable tolvane-config needs Linux")

    def package_id(self):
        # The tests check the package; they do not change it.
        del self.info.options.tests

    def layout(self):
        cmake_layout(self)

    def generate(self):
        tc = CMakeToolchain(self)
        tc.cache_variables["TOLVANE_RELOCATABLE"] = True
        tc.cache_variables["BUILD_TESTING"] = bool(self.options.tests)
        # Conan's toolchain would set the install folders as plain variables, sbin and
        # libexec in bin among them. The report's sbindir is where the library's system
        # programs go, which an install of the library puts in sbin, so the folders are
        # given here instead: the package layout's bin and lib, and sbin. cmake.install()
        # names the package folder as the prefix.
        tc.blocks.remove("output_dirs")
        tc.cache_variables["CMAKE_INSTALL_BINDIR"] = "bin"
        tc.cache_variables["CMAKE_INSTALL_SBINDIR"] = "sbin"
        tc.cache_variables["CMAKE_INSTALL_LIBDIR"] = "lib"
        tc.generate()

    def build(self):
        cmake = CMake(self)
        cmake.configure()
        cmake.build()
        if self.options.tests:
            # ctest runs the suite in parallel; cmake.test() would run it as one target.
            cmake.ctest(cli_args=["--output-on-failure", f"-j{os.cpu_count()}"])

    def package(self):
        CMake(self).install()
        copy(self, "LICENSE", src=self.source_folder,
             dst=os.path.join(self.package_folder, "licenses"))

    def package_info(self):
        # Consumers use the project's own CMake package and tolvane.pc, which answer for
        # the package folder, not files that Conan would generate.
        self.cpp_info.set_property("cmake_find_mode", "none")
        self.cpp_info.builddirs = [os.path.join("lib", "cmake", "Tolvane")]
        self.cpp_info.includedirs = []
        self.cpp_info.libdirs = []
        self.cpp_info.bindirs = ["bin"]
        self.buildenv_info.prepend_path("PKG_CONFIG_PATH",
                                        os.path.join(self.package_folder, "lib", "pkgconfig"))
