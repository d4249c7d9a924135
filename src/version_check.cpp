// SPDX-License-Identifier: BSD-2-Clause
#include "version_check.h"

#include "settings.h"

namespace tolvane {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The first digit that carries value: leading zeros and other bytes do not count.
const char *first_significant(component c)
{
    const char *p = c.begin;
    while (p != c.end && !(is_digit(*p) && *p != '0'))
        ++p;
    return p;
}

unsigned long count_digits(const char *p, const char *end)
{
    unsigned long n = 0;
    for (; p != end; ++p)
        n += is_digit(*p);
    return n;
}

const char *next_digit(const char *p, const char *end)
{
    while (p != end && !is_digit(*p))
        ++p;
    return p;
}

} // namespace

component next_component(const char *&cursor)
{
    const char *begin = cursor;
    while (*cursor != '\0' && *cursor != '.')
        ++cursor;
    component c{begin, cursor};
    if (*cursor == '.')
        ++cursor;
    return c;
}

// A requirement may be as long as one argument, far more digits than any integer type
// holds, so the digits are compared as text: first by how many carry value, then digit by
// digit from the most significant. Nothing wraps or saturates.
int compare_components(component a, component b)
{
    const char *pa = first_significant(a);
    const char *pb = first_significant(b);
    unsigned long na = count_digits(pa, a.end);
    unsigned long nb = count_digits(pb, b.end);
    if (na != nb)
        return na < nb ? -1 : 1;
    for (pa = next_digit(pa, a.end), pb = next_digit(pb, b.end); pa != a.end;
         pa = next_digit(pa + 1, a.end), pb = next_digit(pb + 1, b.end)) {
        if (*pa != *pb)
            return *pa < *pb ? -1 : 1;
    }
    return 0;
}

int compare_versions(const char *a, const char *b)
{
    while (*a != '\0' || *b != '\0') {
        component ca = next_component(a);
        component cb = next_component(b);
        if (int order = compare_components(ca, cb))
            return order;
    }
    return 0;
}

bool version_at_least(const char *required)
{
    return compare_versions(version, required) >= 0;
}

} // namespace tolvane
