// SPDX-License-Identifier: BSD-2-Clause
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "value_rule.h"

namespace {

using tolvane::check_value;
using tolvane::rule;

struct rule_case {
    std::string text;
    rule which;
    bool accepted;
    size_t at;       // where a refused value is refused
    const char *why; // words of the reason
};

// Places that a run-time root or a rewritten path may be, in both directions: what every
// reader of the answers takes as it stands, and what one of them would act on or change.
TEST(ValueRule, AcceptsWhatReadsBackAndRefusesTheRest)
{
    const rule_case cases[] = {
        {"/srv/tree", rule::value, true, 0, nullptr},
        {"", rule::value, true, 0, nullptr},
        {"/opt/tv-lib@2=y~/tv+1", rule::libdir, true, 0, nullptr},
        {"/srv/a=b,c:d%e^g!h*i?j[k]l{m,n}~o", rule::value, true, 0, nullptr},
        {"/srv/t\xc3\xb8lvane/\xe9\x85\x8d\xe7\xbd\xae/\xf0\x9f\x98\x80", rule::value, true, 0,
         nullptr},
        {"/a/.../b/.x/x./..y", rule::value, true, 0, nullptr},
        {"/srv/my dir", rule::value, false, 7, "white space"},
        {"/srv/my dir", rule::libdir, false, 7, "white space"},
        {"/srv/a\tb", rule::value, false, 6, "white space"},
        {"/srv/$(touch x)", rule::value, false, 5, "syntax"},
        {"/srv/a;b", rule::value, false, 6, "syntax"},
        {"/srv/a`b", rule::value, false, 6, "syntax"},
        {"/srv/a\\b", rule::value, false, 6, "syntax"},
        {"/srv/a'b", rule::value, false, 6, "syntax"},
        {"/srv/a#b", rule::value, false, 6, "syntax"},
        {"/srv/a\nb", rule::value, false, 6, "control byte"},
        {"/srv/a\x7f", rule::value, false, 6, "control byte"},
        {std::string("/srv/a\0b", 8), rule::value, false, 6, "control byte"},
        {"~/x", rule::value, false, 0, "after ':'"},
        {"/a:~/x", rule::value, false, 3, "after ':'"},
        {"/a/../b", rule::value, false, 3, "'..'"},
        {"/a/..", rule::value, false, 3, "'..'"},
        {"..", rule::value, false, 0, "'..'"},
        // A library directory is ASCII from a smaller set.
        {"/srv/t\xc3\xb8lvane", rule::libdir, false, 6, "above 127"},
        {"/srv/a,b", rule::libdir, false, 6, "-Wl,"},
        {"/srv/a:b", rule::libdir, false, 6, "run-time path"},
        {"/srv/a%b", rule::libdir, false, 6, "syntax"},
        // Bytes that are not UTF-8, and characters that readers strip or split at.
        {"/t\xc3l", rule::value, false, 2, "not UTF-8"},
        {"/x\xc0\xafy", rule::value, false, 2, "not UTF-8"},
        {"/g\xed\xa0\x80", rule::value, false, 2, "not UTF-8"},
        {"/g\xf4\x90\x80\x80", rule::value, false, 2, "not UTF-8"},
        // Every byte after the first of a sequence lies in 0x80-0xbf, whichever its place.
        {"/a\xe2\x80\xc0", rule::value, false, 2, "not UTF-8"},
        {"/a\xe2\x80\x2f", rule::value, false, 2, "not UTF-8"},
        {"/a\xf0\x9f\xc0\x80", rule::value, false, 2, "not UTF-8"},
        {"/a\xf0\x9f\x98\xc0", rule::value, false, 2, "not UTF-8"},
        {"/a\xf0\x9f\x98\x2f", rule::value, false, 2, "not UTF-8"},
        {"/a\xf0\x9f\x98\xbf", rule::value, true, 0, nullptr},
        {"/a\xe2\x82\xbf", rule::value, true, 0, nullptr},
        {"/a\xc2\xa0", rule::value, false, 2, "Unicode white space"},
        {"/a\xc2\x85", rule::value, false, 2, "Unicode white space"},
        {"/a\xc2\x9b", rule::value, false, 2, "C1 control"},
        {"/a\xe2\x80\xa8", rule::value, false, 2, "Unicode white space"},
        {"/a\xe2\x80\x8a", rule::value, false, 2, "Unicode white space"},
        {"/a\xe3\x80\x80", rule::value, false, 2, "Unicode white space"},
        {"\xef\xbb\xbf/a", rule::value, false, 0, "byte order mark"},
        // U+200B, a zero-width space, is not white space to any reader, and stays.
        {"/a\xe2\x80\x8b", rule::value, true, 0, nullptr},
    };
    for (const rule_case &c : cases) {
        tolvane::refusal r = check_value(c.text.data(), c.text.size(), c.which);
        EXPECT_EQ(r.why == nullptr, c.accepted) << c.text << ": " << (r.why ? r.why : "");
        if (!c.accepted && r.why != nullptr) {
            EXPECT_EQ(r.at, c.at) << c.text;
            EXPECT_NE(std::string(r.why).find(c.why), std::string::npos)
                << c.text << ": " << r.why;
        }
    }
}

// The verdict on the sequence at the start of S, from Unicode's definition of UTF-8 (a
// lead byte's high bits give the length, every later byte is 10xxxxxx, and the code point
// is the shortest form of one that is not a surrogate and not above U+10FFFF) rather than
// from ranges of bytes, and the characters the rule refuses by their code points: words
// of the reason, or "" when accepted.
std::string expected_reason(const unsigned char *s, size_t left)
{
    unsigned char b0 = s[0];
    size_t n = b0 >= 0xf0 ? 4 : b0 >= 0xe0 ? 3 : b0 >= 0xc0 ? 2 : 0;
    if (n == 0 || b0 >= 0xf8 || left < n)
        return "not UTF-8";
    unsigned long cp = b0 & (0x7fu >> n);
    for (size_t i = 1; i < n; ++i) {
        if ((s[i] & 0xc0) != 0x80)
            return "not UTF-8";
        cp = cp << 6 | (s[i] & 0x3fu);
    }
    const unsigned long shortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < shortest[n] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))
        return "not UTF-8";
    if (cp == 0x85 || cp == 0xa0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200a) ||
        cp == 0x2028 || cp == 0x2029 || cp == 0x202f || cp == 0x205f || cp == 0x3000)
        return "Unicode white space";
    if (cp >= 0x80 && cp <= 0x9f)
        return "C1 control";
    if (cp == 0xfeff)
        return "byte order mark";
    return "";
}

std::string hex_of(const std::string &bytes)
{
    std::string shown;
    char digits[4];
    for (char c : bytes) {
        snprintf(digits, sizeof digits, "%02x ", static_cast<unsigned char>(c));
        shown += digits;
    }
    return shown;
}

// Holds the rule to the verdict on BYTES, one character or the start of one, both inside
// a name and at the value's end: at its first byte when refused.
void expect_verdict(const std::string &bytes, const std::string &why, size_t at = 0)
{
    for (const std::string &text : {"/srv/x" + bytes + "y", "/srv/x" + bytes}) {
        tolvane::refusal r = check_value(text.data(), text.size(), rule::value);
        if (why.empty()) {
            EXPECT_EQ(r.why, nullptr) << hex_of(text) << ": " << r.why;
        } else if (r.why == nullptr) {
            ADD_FAILURE() << hex_of(text) << " is accepted; it " << why;
        } else {
            EXPECT_EQ(r.at, 6 + at) << hex_of(text);
            EXPECT_NE(std::string(r.why).find(why), std::string::npos)
                << hex_of(text) << ": " << r.why << "; expected: " << why;
        }
    }
}

// Every sequence of one and two bytes beyond ASCII, every three-byte one, and the
// four-byte ones with every first and second byte and the edges of the class around each
// later byte: the rule refuses exactly what is not UTF-8, at its first byte, and for the
// same reason as Unicode's definition gives.
TEST(ValueRule, UTF8AsUnicodeDefinesIt)
{
    std::string seq;
    for (unsigned b0 = 0x80; b0 <= 0xff; ++b0) {
        seq.assign(1, static_cast<char>(b0));
        expect_verdict(seq, "not UTF-8");
        for (unsigned b1 = 0; b1 <= 0xff; ++b1) {
            seq.assign({static_cast<char>(b0), static_cast<char>(b1)});
            auto *u = reinterpret_cast<const unsigned char *>(seq.data());
            expect_verdict(seq, expected_reason(u, seq.size()));
        }
    }
    for (unsigned b0 = 0xe0; b0 <= 0xef; ++b0) {
        for (unsigned b1 = 0; b1 <= 0xff; ++b1) {
            for (unsigned b2 = 0; b2 <= 0xff; ++b2) {
                seq.assign(
                    {static_cast<char>(b0), static_cast<char>(b1), static_cast<char>(b2)});
                auto *u = reinterpret_cast<const unsigned char *>(seq.data());
                expect_verdict(seq, expected_reason(u, seq.size()));
            }
        }
    }
    const unsigned char edges[] = {0x00, 0x2f, 0x7f, 0x80, 0x8f, 0x90,
                                   0x9f, 0xa0, 0xbf, 0xc0, 0xe0, 0xff};
    for (unsigned b0 = 0xf0; b0 <= 0xff; ++b0) {
        for (unsigned b1 = 0; b1 <= 0xff; ++b1) {
            for (unsigned char b2 : edges) {
                for (unsigned char b3 : edges) {
                    seq.assign({static_cast<char>(b0), static_cast<char>(b1),
                                static_cast<char>(b2), static_cast<char>(b3)});
                    auto *u = reinterpret_cast<const unsigned char *>(seq.data());
                    expect_verdict(seq, expected_reason(u, seq.size()));
                }
            }
        }
    }
}

// The table the CMake package's rule is held to as well (tests/settings/utf8_forms.txt):
// the tool gives each line's verdict, and the table says what Unicode says.
TEST(ValueRule, UTF8FormsTable)
{
    FILE *in = fopen(UTF8_FORMS, "r");
    ASSERT_NE(in, nullptr) << UTF8_FORMS;
    char line[512];
    int rows = 0;
    while (fgets(line, sizeof line, in) != nullptr) {
        std::string text(line);
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        if (text.empty() || text[0] == '#')
            continue;
        size_t arrow = text.find(" => ");
        ASSERT_NE(arrow, std::string::npos) << text;
        std::string bytes;
        for (size_t i = 0; i + 1 < arrow; i += 3)
            bytes += static_cast<char>(strtoul(text.substr(i, 2).c_str(), nullptr, 16));
        std::string verdict = text.substr(arrow + 4);
        if (verdict == "accepted") {
            expect_verdict(bytes, "");
        } else {
            ASSERT_EQ(verdict.compare(0, 8, "refused "), 0) << text;
            size_t words = verdict.find(' ', 8);
            ASSERT_NE(words, std::string::npos) << text;
            size_t at = strtoul(verdict.substr(8, words - 8).c_str(), nullptr, 10);
            expect_verdict(bytes, verdict.substr(words + 1), at);
            // The first character the table refuses, by Unicode's definition.
            auto *u = reinterpret_cast<const unsigned char *>(bytes.data());
            EXPECT_EQ(expected_reason(u + at, bytes.size() - at), verdict.substr(words + 1))
                << text;
        }
        ++rows;
    }
    fclose(in);
    EXPECT_GT(rows, 100);
}

// The rule reads the value's length and no further: a root is checked in a buffer that
// may hold more after it. A character cut short at the end is refused even where the bytes
// that would complete it follow in memory, and a "." at the end is no ".." for the "."
// after it.
TEST(ValueRule, ReadsNoFurtherThanItsLength)
{
    for (const std::string full : {"/x\xc3\xa9", "/x\xe2\x82\xac", "/x\xf0\x9f\x98\x80"}) {
        for (size_t cut = 3; cut < full.size(); ++cut) {
            tolvane::refusal r = check_value(full.data(), cut, rule::value);
            ASSERT_NE(r.why, nullptr) << hex_of(full.substr(0, cut));
            EXPECT_EQ(r.at, 2u) << hex_of(full.substr(0, cut));
        }
        EXPECT_EQ(check_value(full.data(), full.size(), rule::value).why, nullptr);
    }
    const std::string dots = "/a/../b";
    EXPECT_EQ(check_value(dots.data(), 4, rule::value).why, nullptr);
    EXPECT_NE(check_value(dots.data(), 5, rule::value).why, nullptr);
}

TEST(ValueRule, RefusesAPathLongerThanLinuxOpens)
{
    std::string longest = "/" + std::string(4094, 'a');
    EXPECT_EQ(check_value(longest.data(), longest.size(), rule::value).why, nullptr);
    longest += "a";
    tolvane::refusal r = check_value(longest.data(), longest.size(), rule::value);
    ASSERT_NE(r.why, nullptr);
    EXPECT_EQ(r.at, longest.size());
}

} // namespace
