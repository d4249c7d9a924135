// SPDX-License-Identifier: BSD-2-Clause
#pragma once

namespace tolvane {

// What this installation of the library looks like, defined in the settings.cpp that the
// build generates. Nothing at run time changes these: the tool reports the build's own
// settings and reads no file or environment to do it.
//
// Each value is its own NUL-terminated array, read up to its NUL when it is written. A
// package manager that moves an installed tree rewrites the old prefix inside these
// strings in place and pads what it shortens with NULs, so neither the length nor the
// bytes of a value may be fixed into the code that writes it.
//
// The build machine's tool for other architectures (arch_main.cpp) is compiled from the
// same sources with TOLVANE_SETTINGS_LOADED: there the values are read from an
// architecture's values file before the first answer (loaded_settings.cpp), and nothing
// changes them after that.
#ifdef TOLVANE_SETTINGS_LOADED
extern char version[];
extern char libdir[];
extern char userdb[];
extern char authdaemonrc[];
extern char authldaprc[];
extern char authmysqlrc[];
extern char authpgsqlrc[];
extern char mailuser[];
extern char mailgroup[];
extern char sbindir[];
#else
extern const char version[];
extern const char libdir[];
extern const char userdb[];
extern const char authdaemonrc[];
extern const char authldaprc[];
extern const char authmysqlrc[];
extern const char authpgsqlrc[];
extern const char mailuser[];
extern const char mailgroup[];
extern const char sbindir[];
#endif

// The tool's own folder below the install prefix, "/bin" by default: a relocatable tool
// takes it off the folder it finds itself in to get the root it reports under.
extern const char bindir_from_root[];

// The failure lines name the account as configured, so they are fixed at build time too.
#ifdef TOLVANE_SETTINGS_LOADED
extern char group_lookup_failure[];
extern char user_lookup_failure[];
#else
extern const char group_lookup_failure[];
extern const char user_lookup_failure[];
#endif

// A setting as the compiler cannot see through: with link-time optimisation it could
// otherwise fold a value's length or copy its bytes into the code again.
inline const char *setting(const char *value)
{
#if defined(__GNUC__)
    __asm__("" : "+r"(value));
#endif
    return value;
}

} // namespace tolvane
