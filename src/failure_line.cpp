// SPDX-License-Identifier: BSD-2-Clause
// The failure line of an answer that cannot be given: the words and the escaping of the
// place it names. Writing it is output's (output.cpp).
#include "failure_line.h"

#include "bytes.h"
#include "output.h"

namespace tolvane {

namespace {

// A failure line's two parts, "what" and "reason". A place is at most a path of 4,096
// bytes, each of which may take four when escaped, and the words around it are short.
struct text {
    char bytes[4 * 4096 + 512];
    size_t length;
};
text what_failed;
text why_failed;

// Messages name a place as it is, but for the bytes that a terminal could act on or that
// are not text: those are written as \xNN, so that the line is safe to show and says
// exactly which bytes the place holds.
void say(text &to, const char *from, size_t length)
{
    for (size_t i = 0; i < length && to.length < sizeof to.bytes - 5; ++i) {
        auto c = static_cast<unsigned char>(from[i]);
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            to.bytes[to.length++] = static_cast<char>(c);
        } else {
            static const char hex[] = "0123456789abcdef";
            to.bytes[to.length++] = '\\';
            to.bytes[to.length++] = 'x';
            to.bytes[to.length++] = hex[c >> 4];
            to.bytes[to.length++] = hex[c & 15];
        }
    }
    to.bytes[to.length] = '\0';
}

void say(text &to, const char *from) { say(to, from, length_of(from)); }

} // namespace

void failure_start(const char *text)
{
    what_failed.length = 0;
    say(what_failed, text);
}

void failure_add(const char *text) { say(what_failed, text); }

void failure_add_place(const char *place, size_t length) { say(what_failed, place, length); }

bool failure_give_up(const char *why)
{
    out_flush_before_failure();
    report_failure(what_failed.bytes, why);
    return false;
}

// "tolvane-config: cannot report WHAT 'PLACE': byte 'B' WHY", the failure line for a
// place that the rule refuses.
void failure_refuse(const char *what, const char *place, size_t length, const refusal &r)
{
    what_failed.length = 0;
    say(what_failed, "tolvane-config: cannot report ");
    say(what_failed, what);
    say(what_failed, " '");
    say(what_failed, place, length);
    say(what_failed, "'");
    why_failed.length = 0;
    if (r.at < length) {
        say(why_failed, "byte '");
        say(why_failed, place + r.at, 1);
        say(why_failed, "' ");
    }
    say(why_failed, r.why);
    out_flush_before_failure();
    report_failure(what_failed.bytes, why_failed.bytes);
}

} // namespace tolvane
