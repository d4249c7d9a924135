// SPDX-License-Identifier: BSD-2-Clause
#pragma once

namespace tolvane {

// One component of a version text: the bytes from the cursor up to, not including, the
// next "." or the end of the text.
struct component {
    const char *begin;
    const char *end;
};

// Reads the component at the cursor and moves the cursor past it and past the "." that
// ends it. At the end of the text it returns an empty component and stays put.
component next_component(const char *&cursor);

// Compares two components by the value of their digits; other bytes are passed over and
// a component without digits is 0. Returns <0, 0 or >0.
int compare_components(component a, component b);

// Compares two version texts component by component, a missing component counting as 0.
// Returns <0, 0 or >0.
int compare_versions(const char *a, const char *b);

// Whether the installed version is at least the required one.
bool version_at_least(const char *required);

} // namespace tolvane
