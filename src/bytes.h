// SPDX-License-Identifier: BSD-2-Clause
#pragma once

#include <stddef.h>

namespace tolvane {

// The few byte operations the tool needs, as its own loops rather than the C library's
// strlen, memcmp and memcpy. A hardened program is linked with BIND_NOW, so the loader
// binds every C library function it imports before main runs, at about 330 instructions
// each: more than all the copying and comparing the tool does for an answer. The build
// keeps the compiler from turning these loops back into calls (see src/CMakeLists.txt).

inline size_t length_of(const char *text)
{
    const char *end = text;
    while (*end != '\0')
        ++end;
    return static_cast<size_t>(end - text);
}

// Eight bytes at a time where there are eight: __builtin_memcpy of a fixed size is a plain
// load or store, never a call.
inline unsigned long long word_at(const char *p)
{
    unsigned long long w;
    __builtin_memcpy(&w, p, sizeof w);
    return w;
}

inline bool same_bytes(const char *a, const char *b, size_t length)
{
    size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        if (word_at(a + i) != word_at(b + i))
            return false;
    }
    for (; i < length; ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

inline void copy_bytes(char *to, const char *from, size_t length)
{
    size_t i = 0;
    for (; i + 8 <= length; i += 8)
        __builtin_memcpy(to + i, from + i, 8);
    for (; i < length; ++i)
        to[i] = from[i];
}

} // namespace tolvane
