// SPDX-License-Identifier: BSD-2-Clause
#include "value_rule.h"

#include "layout.h"

namespace tolvane {
namespace {

// A byte that a value, or a library directory, may hold wherever it stands. "." and "~"
// are allowed only where they start no ".." component and are not expanded, and bytes
// above 127 only in UTF-8 characters, so those are looked at more closely.
enum : unsigned char { plain_in_value = 1, plain_in_libdir = 2 };

// Built at compile time from the same punctuation lists that configure checks with.
struct byte_table {
    unsigned char bits[256] = {};
};

constexpr byte_table make_table()
{
    byte_table t;
    for (int c = 0; c < 128; ++c) {
        bool alnum =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (alnum)
            t.bits[c] = plain_in_value | plain_in_libdir;
    }
    for (const char *p = layout::value_punct; *p != '\0'; ++p)
        t.bits[static_cast<unsigned char>(*p)] |= plain_in_value;
    for (const char *p = layout::libdir_punct; *p != '\0'; ++p)
        t.bits[static_cast<unsigned char>(*p)] |= plain_in_libdir;
    t.bits[static_cast<unsigned char>('.')] = 0;
    t.bits[static_cast<unsigned char>('~')] = 0;
    return t;
}

constexpr byte_table table = make_table();

// Whether configure's lists allow the byte at all, "." and "~" included.
constexpr bool listed(unsigned char c, rule which)
{
    const char *p = which == rule::libdir ? layout::libdir_punct : layout::value_punct;
    for (; *p != '\0'; ++p) {
        if (static_cast<unsigned char>(*p) == c)
            return true;
    }
    return false;
}

const char *ascii_reason(unsigned char c)
{
    if (c == ' ' || c == '\t' || c == '\v' || c == '\f')
        return "is white space, which splits an answer into other words";
    if (c < 0x20 || c == 0x7f)
        return "is a control byte, which the answers' readers change or drop";
    if (c == ',')
        return "splits a -Wl, argument for the compiler driver";
    if (c == ':')
        return "separates the entries of a run-time path";
    return "is syntax to the answers' readers (eval of the report, make, pkg-config or CMake)";
}

// The length of the UTF-8 sequence at TEXT that decodes to a character a value may hold,
// or 0: no overlong form, no surrogate, nothing above U+10FFFF, and none of the C1
// controls, the Unicode white space or the byte order mark, which readers strip or split
// at where the tool does not.
size_t utf8_char(const unsigned char *s, size_t left)
{
    unsigned char b0 = s[0];
    size_t n;
    unsigned char lo = 0x80, hi = 0xbf; // the allowed range of the second byte
    if (b0 >= 0xc2 && b0 <= 0xdf)
        n = 2;
    else if (b0 >= 0xe0 && b0 <= 0xef) {
        n = 3;
        if (b0 == 0xe0)
            lo = 0xa0;
        else if (b0 == 0xed)
            hi = 0x9f;
    } else if (b0 >= 0xf0 && b0 <= 0xf4) {
        n = 4;
        if (b0 == 0xf0)
            lo = 0x90;
        else if (b0 == 0xf4)
            hi = 0x8f;
    } else
        return 0;
    if (left < n || s[1] < lo || s[1] > hi)
        return 0;
    for (size_t i = 2; i < n; ++i) {
        if (s[i] < 0x80 || s[i] > 0xbf)
            return 0;
    }
    unsigned long cp = n == 2 ? ((b0 & 0x1fUL) << 6) | (s[1] & 0x3fUL)
                       : n == 3
                           ? ((b0 & 0x0fUL) << 12) | ((s[1] & 0x3fUL) << 6) | (s[2] & 0x3fUL)
                           : 0x10000; // nothing refused lies beyond the first plane
    bool refused = (cp >= 0x80 && cp <= 0xa0) || cp == 0x1680 ||
                   (cp >= 0x2000 && cp <= 0x200a) || cp == 0x2028 || cp == 0x2029 ||
                   cp == 0x202f || cp == 0x205f || cp == 0x3000 || cp == 0xfeff;
    return refused ? 0 : n;
}

const char *utf8_reason(const unsigned char *s, size_t left)
{
    // Decodes as UTF-8 with the refused characters allowed, to tell the two apart.
    unsigned char b0 = s[0];
    if (left >= 2 && b0 == 0xc2 && s[1] >= 0x80 && s[1] <= 0xa0)
        return s[1] == 0x85 || s[1] == 0xa0
                   ? "starts Unicode white space, which readers strip"
                   : "starts a C1 control, which readers change or drop";
    if (left >= 3 &&
        ((b0 == 0xe1 && s[1] == 0x9a && s[2] == 0x80) ||
         (b0 == 0xe2 && s[1] == 0x80 &&
          ((s[2] >= 0x80 && s[2] <= 0x8a) || s[2] == 0xa8 || s[2] == 0xa9 || s[2] == 0xaf)) ||
         (b0 == 0xe2 && s[1] == 0x81 && s[2] == 0x9f) ||
         (b0 == 0xe3 && s[1] == 0x80 && s[2] == 0x80)))
        return "starts Unicode white space, which readers strip";
    if (left >= 3 && b0 == 0xef && s[1] == 0xbb && s[2] == 0xbf)
        return "starts a byte order mark, which readers strip";
    return "starts a byte sequence that is not UTF-8";
}

} // namespace

refusal check_value(const char *text, size_t length, rule which)
{
    const auto *s = reinterpret_cast<const unsigned char *>(text);
    const unsigned char plain = which == rule::libdir ? plain_in_libdir : plain_in_value;
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = s[i];
        // The common case costs one look-up: a root is checked on every run that needs it.
        if ((table.bits[c] & plain) != 0)
            continue;
        if (c == '.') {
            // A ".." component may name another folder where a link stands before it.
            if (i + 1 < length && s[i + 1] == '.' && (i == 0 || s[i - 1] == '/') &&
                (i + 2 == length || s[i + 2] == '/'))
                return {i, "starts a '..' component, which readers resolve in different ways"};
            continue;
        }
        if (c == '~' && listed(c, which)) {
            // An assignment expands "~" at the start of a value and after a ":".
            if (i == 0 || s[i - 1] == ':')
                return {
                    i,
                    "stands at the start or after ':', where eval of the report expands it"};
            continue;
        }
        if (c < 0x80)
            return {i, ascii_reason(c)};
        if (which == rule::libdir)
            return {i, "is above 127, which pkg-config --libs writes with a backslash in a "
                       "library directory"};
        size_t n = utf8_char(s + i, length - i);
        if (n == 0)
            return {i, utf8_reason(s + i, length - i)};
        i += n - 1;
    }
    if (length > layout::value_max)
        return {length, "makes a path longer than the 4,095 bytes that Linux opens"};
    return {0, nullptr};
}

} // namespace tolvane
